// The native menu: each of its events names the command it runs.
import { listen } from './bridge';

export const MENU_COMMANDS = {
  'menu:open-folder': 'open-folder',
  'menu:open-folder-new-window': 'open-folder-new-window',
  'menu:open-cloud': 'open-cloud',
  'menu:recent-clear': 'recent-clear',
  'menu:toggle-edit': 'toggle-edit',
  'menu:toggle-sidebar': 'toggle-sidebar',
  'menu:toggle-toc': 'toggle-toc',
  'menu:toggle-theme': 'toggle-theme',
  'menu:save': 'save',
  'menu:publish': 'publish',
  'menu:sync': 'sync',
  'menu:reveal-in-finder': 'reveal-in-finder',
  'menu:help': 'help',
  'menu:visit-website': 'visit-website',
  'menu:report-issue': 'report-issue',
  'menu:check-updates': 'check-updates',
} as const;

export type MenuEvent = keyof typeof MENU_COMMANDS;
export type MenuCommand = (typeof MENU_COMMANDS)[MenuEvent];

/** Listens for every menu event and runs its command. Returns the unsubscribe. */
export function wireMenu(run: (command: MenuCommand) => void): () => void {
  const unlisteners = (Object.keys(MENU_COMMANDS) as MenuEvent[]).map((event) =>
    listen(event, () => run(MENU_COMMANDS[event])),
  );
  return () => unlisteners.forEach((unlisten) => unlisten());
}
