// Actions that menus, toolbars and keys share. A command answers "can it run
// now?" when called without `dispatch` (which enables its menu item or button)
// and runs when given one.
import { useEffect } from 'react';
import { wireMenu, type MenuCommand } from '../platform/menu';
import type { Store } from './store';
import { useLatest } from './useLatest';

export type Command<S, A> = (state: S, dispatch?: (action: A) => void) => boolean;

/** A command tied to the store it reads and changes. */
export interface BoundCommand {
  canRun(): boolean;
  run(): boolean;
}

export function bindCommand<S, A>(store: Store<S, A>, command: Command<S, A>): BoundCommand {
  return {
    canRun: () => command(store.getState()),
    run: () => command(store.getState(), store.dispatch),
  };
}

export interface CommandRegistry<Id extends string> {
  /** The newest registration of an id is the one that runs; removing it uncovers the one before. */
  register(commands: Partial<Record<Id, BoundCommand>>): () => void;
  canRun(id: Id): boolean;
  run(id: Id): boolean;
}

export function createCommandRegistry<Id extends string>(): CommandRegistry<Id> {
  const stacks = new Map<Id, BoundCommand[]>();
  const top = (id: Id) => stacks.get(id)?.at(-1);
  return {
    register(commands) {
      const entries = Object.entries(commands) as [Id, BoundCommand][];
      for (const [id, command] of entries) stacks.set(id, [...(stacks.get(id) ?? []), command]);
      return () => {
        for (const [id, command] of entries) stacks.set(id, (stacks.get(id) ?? []).filter((c) => c !== command));
      };
    },
    canRun: (id) => top(id)?.canRun() ?? false,
    run: (id) => {
      const command = top(id);
      return command !== undefined && command.canRun() && command.run();
    },
  };
}

/** The window's commands, run by the native menu (and by keys and buttons that share them). */
export const windowCommands = createCommandRegistry<MenuCommand>();
wireMenu((command) => windowCommands.run(command));

/** A plain function is a command that can always run. */
export type WindowCommand = BoundCommand | (() => void);

const canRun = (command: WindowCommand | undefined) =>
  command !== undefined && (typeof command === 'function' || command.canRun());

/** Registers `commands` in the window's registry while mounted; each is read when it runs. */
export function useWindowCommands(commands: Partial<Record<MenuCommand, WindowCommand>>): void {
  const latest = useLatest(commands);
  const ids = (Object.keys(commands) as MenuCommand[]).sort().join(' ');
  useEffect(() => {
    const bound: Partial<Record<MenuCommand, BoundCommand>> = {};
    for (const id of ids.split(' ').filter(Boolean) as MenuCommand[]) {
      bound[id] = {
        canRun: () => canRun(latest.current[id]),
        run: () => {
          const command = latest.current[id];
          if (typeof command !== 'function') return command?.run() ?? false;
          command();
          return true;
        },
      };
    }
    return windowCommands.register(bound);
  }, [ids, latest]);
}
