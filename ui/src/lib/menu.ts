// Native-menu events and the handler each one calls.
import { listen } from './bridge';

export const MENU_EVENTS = {
  'menu:open-folder': 'onOpenFolder',
  'menu:open-folder-new-window': 'onOpenFolderNewWindow',
  'menu:open-cloud': 'onOpenCloud',
  'menu:recent-clear': 'onRecentClear',
  'menu:toggle-edit': 'onToggleEdit',
  'menu:toggle-sidebar': 'onToggleSidebar',
  'menu:toggle-toc': 'onToggleToc',
  'menu:toggle-theme': 'onToggleTheme',
  'menu:save': 'onSave',
  'menu:publish': 'onPublish',
  'menu:sync': 'onSync',
  'menu:reveal-in-finder': 'onRevealInFinder',
  'menu:help': 'onHelp',
  'menu:visit-website': 'onVisitWebsite',
  'menu:report-issue': 'onReportIssue',
  'menu:check-updates': 'onCheckUpdates',
} as const;

export type MenuEvent = keyof typeof MENU_EVENTS;
export type MenuHandlerName = (typeof MENU_EVENTS)[MenuEvent];
export type MenuHandlers = Partial<Record<MenuHandlerName, () => void>>;

/** Events the root hands on to the workspace's handlers. */
export const FORWARDED_HANDLERS = [
  'onToggleEdit',
  'onToggleSidebar',
  'onToggleToc',
  'onSave',
  'onPublish',
  'onSync',
  'onRevealInFinder',
] as const satisfies readonly MenuHandlerName[];

export type WorkspaceHandlers = Partial<
  Record<(typeof FORWARDED_HANDLERS)[number], () => void>
>;

/**
 * Listens for every menu event and calls the handler of that name from
 * `handlers()` (read at event time), if defined. Returns the unsubscribe.
 */
export function wireMenu(handlers: () => MenuHandlers): () => void {
  const unlisteners = (Object.keys(MENU_EVENTS) as MenuEvent[]).map((event) =>
    listen(event, () => handlers()[MENU_EVENTS[event]]?.()),
  );
  return () => unlisteners.forEach((unlisten) => unlisten());
}
