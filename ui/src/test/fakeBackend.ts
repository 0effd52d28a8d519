// Stands in for the WebKit script-message handler, the one system edge the
// test environment lacks. Replies are JSON text, as the shell sends them.

import { COMMAND_NAMES, type Commands } from '../platform/contract';

export type FakeCommand = (args: Record<string, unknown>) => unknown;
/** Stand-ins for declared commands only: a name the backend does not have is a type error. */
export type FakeCommands = Partial<Record<keyof Commands, FakeCommand>>;

export interface FakeBackend {
  calls: { cmd: string; args: Record<string, unknown> }[];
  callsTo(cmd: string): Record<string, unknown>[];
  uninstall(): void;
}

export function installFakeBackend(commands: FakeCommands): FakeBackend {
  const declared = new Set<string>(COMMAND_NAMES);
  for (const name of Object.keys(commands))
    if (!declared.has(name)) throw new Error(`fake backend: \`${name}\` is not a command of the backend`);
  const calls: FakeBackend['calls'] = [];
  window.webkit = {
    messageHandlers: {
      ipc: {
        async postMessage(message: string) {
          const { cmd, args } = JSON.parse(message) as FakeBackend['calls'][number];
          calls.push({ cmd, args });
          // The page calling an undeclared command is a fault of the page, not a missing stand-in.
          if (!declared.has(cmd)) throw new Error(`fake backend: the page called undeclared command \`${cmd}\``);
          const command = commands[cmd as keyof Commands];
          if (!command) return JSON.stringify({ ok: false, error: `unknown command ${cmd}` });
          try {
            return JSON.stringify({ ok: true, value: (await command(args)) ?? null });
          } catch (e) {
            return JSON.stringify({ ok: false, error: String(e) });
          }
        },
      },
    },
  };
  return {
    calls,
    callsTo: (cmd) => calls.filter((c) => c.cmd === cmd).map((c) => c.args),
    uninstall: () => {
      delete window.webkit;
    },
  };
}
