// Stands in for the WebKit script-message handler, the one system edge the
// test environment lacks. Replies are JSON text, as the shell sends them.

export type FakeCommand = (args: Record<string, unknown>) => unknown;

export interface FakeBackend {
  calls: { cmd: string; args: Record<string, unknown> }[];
  callsTo(cmd: string): Record<string, unknown>[];
  uninstall(): void;
}

export function installFakeBackend(commands: Record<string, FakeCommand>): FakeBackend {
  const calls: FakeBackend['calls'] = [];
  window.webkit = {
    messageHandlers: {
      ipc: {
        async postMessage(message: string) {
          const { cmd, args } = JSON.parse(message) as FakeBackend['calls'][number];
          calls.push({ cmd, args });
          const command = commands[cmd];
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
