import { useEffect, useRef, useState } from 'react';
import { TriangleAlert } from 'lucide-react';
import { listen } from '../platform/bridge';
import { cliInstall } from '../platform/commands';
import { Button } from '../ui/Button';
import { Spinner } from '../ui/Spinner';
import { lineText } from './cli/format';
import { LogBox } from './cli/LogBox';
import { trapTab } from '../ui/focusTrap';
import { useKeys } from '../ui/keymap';
import { useRequests } from '../ui/requests';

interface Props {
  current: string | null;
  required: string;
  onDismiss: () => void;
  /** The update finished: read the CLI version again. The notice goes away once it meets the minimum. */
  onUpdated: () => void | Promise<unknown>;
}

type NoticeState =
  | { kind: 'idle' }
  | { kind: 'installing'; lines: string[] }
  | { kind: 'failed'; message: string; lines: string[] };


/** Shown over any view when the installed CLI is older than the app needs. */
export function CliNotice({ current, required, onDismiss, onUpdated }: Props) {
  const [state, setState] = useState<NoticeState>({ kind: 'idle' });
  const panel = useRef<HTMLDivElement>(null);
  const updateRef = useRef<HTMLButtonElement>(null);
  const requests = useRequests();
  const trap = (e: KeyboardEvent) => (panel.current ? trapTab(e, panel.current) : false);
  // Above every dialog: nothing underneath sees these keys while the notice shows.
  useKeys('alert', {
    Escape: () => {
      if (state.kind !== 'installing') onDismiss();
    },
    Tab: trap,
    'Shift-Tab': trap,
  });

  // "Update now" / "Retry" has the focus whenever the buttons are shown; while
  // installing the panel itself holds it.
  useEffect(() => {
    (state.kind === 'installing' ? panel.current : updateRef.current)?.focus();
  }, [state.kind]);

  const update = async () => {
    const current = requests.latest();
    let lines: string[] = [];
    setState({ kind: 'installing', lines });
    const off = listen('cli-install:line', (line) => {
      lines = [...lines, lineText(line)];
      if (current()) setState({ kind: 'installing', lines });
    });
    try {
      await cliInstall();
    } catch (e) {
      if (current()) setState({ kind: 'failed', message: String(e), lines });
      return;
    } finally {
      off();
    }
    await Promise.resolve(onUpdated()).catch(() => {});
    // Still mounted once the version has been read again: it is still too old.
    if (current()) {
      setState({
        kind: 'failed',
        message: `The update finished, but the CLI still reports a version older than ${required}.`,
        lines,
      });
    }
  };

  return (
    <div className="fixed inset-0 z-50 flex items-center justify-center bg-zinc-950/40 p-4 backdrop-blur-sm">
      <div
        ref={panel}
        role="alertdialog"
        aria-modal="true"
        aria-labelledby="cli-notice-title"
        aria-describedby="cli-notice-text"
        tabIndex={-1}
        className="w-full max-w-lg rounded-xl border border-zinc-200 bg-white p-5 text-zinc-900 shadow-xl outline-none dark:border-zinc-800 dark:bg-zinc-900 dark:text-zinc-100"
      >
        <div className="flex gap-3">
          <TriangleAlert className="mt-0.5 h-5 w-5 shrink-0 text-amber-600 dark:text-amber-400" aria-hidden="true" />
          <div className="min-w-0 flex-1 space-y-2">
            <h2 id="cli-notice-title" className="font-semibold">
              Tolvarine CLI update required
            </h2>
            <p id="cli-notice-text" className="text-sm text-zinc-700 dark:text-zinc-300">
              This app needs CLI <code>{required}</code> or newer to push to cloud projects. You have{' '}
              <code>{current ?? 'unknown'}</code>.
            </p>
            <p className="text-xs text-zinc-500 dark:text-zinc-400">
              Older versions cache per-tenant Ravo tokens, which fail with "invalid or expired token" against
              org-owned repos. The new version routes through the Keelgate git gateway instead.
            </p>
            {state.kind !== 'idle' && (
              <LogBox
                label="npm output"
                lines={state.lines}
                placeholder="Starting npm install…"
                className="max-h-[10rem]"
              />
            )}
            {state.kind === 'failed' && (
              <p role="alert" className="whitespace-pre-wrap break-words text-sm text-rose-700 dark:text-rose-400">
                {state.message}
              </p>
            )}
          </div>
        </div>
        <div className="mt-5 flex items-center justify-end gap-2">
          {state.kind === 'installing' ? (
            <span className="inline-flex items-center text-sm text-zinc-600 dark:text-zinc-400">
              <Spinner className="h-4 w-4 text-sky-600 dark:text-sky-400" /> Updating…
            </span>
          ) : (
            <>
              <Button title="Esc" onClick={onDismiss}>
                Later
              </Button>
              <Button ref={updateRef} variant="primary" onClick={() => void update()}>
                {state.kind === 'failed' ? 'Retry' : 'Update now'}
              </Button>
            </>
          )}
        </div>
      </div>
    </div>
  );
}
