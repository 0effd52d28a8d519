import { useCallback, useEffect, useRef, useState, type ReactNode } from 'react';
import { CircleAlert, CircleCheck, Download } from 'lucide-react';
import { showCurrentWindow } from '../platform/commands';
import { closeWindow } from '../platform/shell';
import { Button } from '../ui/Button';
import { useKeys } from '../ui/keymap';
import { useRequests } from '../ui/requests';
import { Spinner } from '../ui/Spinner';
import type { AvailableUpdate } from '../platform/types';
import {
  checkForUpdate,
  downloadAndInstall,
  relaunch,
  writeSkippedVersion,
  type InstallEvent,
} from './updater/updates';
import { formatMiB, progressPercent } from './updater/format';
import { ReleaseNotes } from './updater/ReleaseNotes';

/** A check that is still running after this long shows the window with its spinner. */
export const SHOW_DELAY_MS = 600;
/** "You're on the latest version." closes the window after this long. */
export const AUTO_CLOSE_MS = 1800;

type State =
  | { kind: 'checking' }
  | { kind: 'none' }
  | { kind: 'error'; message: string }
  | { kind: 'available'; update: AvailableUpdate }
  | { kind: 'installing'; version: string; downloaded: number; total?: number };

const errorText = (e: unknown) => (typeof e === 'string' ? e : e instanceof Error ? e.message : String(e));

function applyInstallEvent(state: State, e: InstallEvent): State {
  if (state.kind !== 'installing') return state;
  switch (e.event) {
    case 'started':
      return { ...state, downloaded: 0, total: e.total ?? undefined };
    case 'progress':
      return { ...state, downloaded: state.downloaded + e.chunk };
    case 'finished':
      return state.total === undefined ? state : { ...state, downloaded: state.total };
  }
}

const ignore = () => {};
const showWindow = () => void showCurrentWindow().catch(ignore);

/** The updater window: checks, offers the update with its notes, installs and restarts. */
export function Updater() {
  const [state, setState] = useState<State>({ kind: 'checking' });
  // The update the check found; dismissing the window skips its version.
  const found = useRef<AvailableUpdate | null>(null);
  const requests = useRequests();

  const dismiss = useCallback(() => {
    if (found.current) writeSkippedVersion(found.current.version);
    void closeWindow().catch(ignore);
  }, []);

  useEffect(() => {
    const current = requests.latest();
    checkForUpdate().then(
      (update) => {
        if (!current()) return;
        found.current = update;
        setState(update ? { kind: 'available', update } : { kind: 'none' });
      },
      (e) => current() && setState({ kind: 'error', message: errorText(e) }),
    );
  }, [requests]);

  // Shown at once with a result, or with the spinner when the check takes a while.
  const checking = state.kind === 'checking';
  useEffect(() => {
    if (!checking) {
      showWindow();
      return;
    }
    const timer = setTimeout(showWindow, SHOW_DELAY_MS);
    return () => clearTimeout(timer);
  }, [checking]);

  useEffect(() => {
    if (state.kind !== 'none') return;
    const timer = setTimeout(dismiss, AUTO_CLOSE_MS);
    return () => clearTimeout(timer);
  }, [state.kind, dismiss]);

  useKeys('window', {
    Escape: () => {
      if (state.kind !== 'installing') dismiss();
    },
  });

  const install = useCallback(async (update: AvailableUpdate) => {
    setState({ kind: 'installing', version: update.version, downloaded: 0 });
    try {
      await downloadAndInstall(update, (e) => setState((s) => applyInstallEvent(s, e)));
      await relaunch();
    } catch (e) {
      setState({ kind: 'error', message: errorText(e) });
    }
  }, []);

  // The button that started a step (Install and restart) goes away with it; focus then
  // lands on the view instead of the page body.
  const main = useRef<HTMLElement>(null);
  useEffect(() => {
    if (!document.activeElement || document.activeElement === document.body) main.current?.focus();
  }, [state.kind]);

  return (
    <div className="flex h-full select-none flex-col bg-zinc-50 dark:bg-zinc-950">
      <div className="h-9 shrink-0" />
      <main ref={main} tabIndex={-1} className="m-6 flex min-h-0 min-w-0 flex-1 flex-col outline-none">
        <UpdaterBody state={state} onDismiss={dismiss} onInstall={install} />
      </main>
    </div>
  );
}

function Centered({ children }: { children: ReactNode }) {
  return <div className="flex flex-1 flex-col items-center justify-center gap-3 text-center">{children}</div>;
}

function UpdaterBody({
  state,
  onDismiss,
  onInstall,
}: {
  state: State;
  onDismiss: () => void;
  onInstall: (update: AvailableUpdate) => void;
}) {
  switch (state.kind) {
    case 'checking':
      return (
        <Centered>
          <Spinner className="h-6 w-6 text-zinc-400" />
          <h1 className="text-sm font-normal text-zinc-600 dark:text-zinc-300">Checking for updates…</h1>
        </Centered>
      );
    case 'none':
      return (
        <Centered>
          <CircleCheck className="h-8 w-8 text-emerald-600 dark:text-emerald-400" aria-hidden="true" />
          <h1 className="text-base font-semibold">You're on the latest version.</h1>
          <p className="text-sm text-zinc-600 dark:text-zinc-400">This window will close automatically.</p>
        </Centered>
      );
    case 'error':
      return (
        <Centered>
          <CircleAlert className="h-8 w-8 text-rose-600 dark:text-rose-400" aria-hidden="true" />
          <h1 className="text-base font-semibold">Couldn't check for updates</h1>
          <p
            tabIndex={0}
            className="focus-ring max-h-32 max-w-md overflow-y-auto whitespace-pre-wrap text-sm text-zinc-600 [overflow-wrap:anywhere] dark:text-zinc-300"
          >
            {state.message}
          </p>
          <Button size="lg" autoFocus onClick={onDismiss} className="mt-2">
            Close
          </Button>
        </Centered>
      );
    case 'available': {
      const { update } = state;
      return (
        <div className="flex min-h-0 flex-1 flex-col gap-4">
          <div className="flex items-start gap-3">
            <Download className="mt-0.5 h-7 w-7 shrink-0 text-sky-600 dark:text-sky-400" aria-hidden="true" />
            <div className="min-w-0">
              <h1 className="text-lg font-semibold">Update to {update.version}</h1>
              <p className="text-sm text-zinc-600 dark:text-zinc-400">You're on {update.currentVersion}</p>
            </div>
          </div>
          <div
            data-testid="release-notes"
            role="region"
            aria-label="Release notes"
            tabIndex={0}
            className="focus-ring min-h-0 min-w-0 flex-1 overflow-y-auto rounded-md border border-zinc-200 bg-white p-3 [overflow-wrap:anywhere] select-text dark:border-zinc-800 dark:bg-zinc-900"
          >
            <ReleaseNotes markdown={update.body} />
          </div>
          {update.managed ? (
            // Installed by the system: this window says what is new and where to update.
            <>
              <p role="note" className="rounded-md bg-sky-50 px-3 py-2 text-sm text-sky-950 select-text dark:bg-sky-950/50 dark:text-sky-100">
                {update.managed}
              </p>
              <div className="flex justify-end gap-2">
                <Button variant="primary" size="lg" autoFocus onClick={onDismiss}>
                  OK
                </Button>
              </div>
            </>
          ) : (
            <div className="flex justify-end gap-2">
              <Button size="lg" onClick={onDismiss}>
                Later
              </Button>
              <Button variant="primary" size="lg" autoFocus onClick={() => onInstall(update)}>
                Install and restart
              </Button>
            </div>
          )}
        </div>
      );
    }
    case 'installing': {
      const percent = progressPercent(state.downloaded, state.total);
      return (
        <Centered>
          <h1 id="updater-installing" className="text-lg font-semibold">
            Installing {state.version}…
          </h1>
          <div
            role="progressbar"
            aria-labelledby="updater-installing"
            aria-valuemin={0}
            aria-valuemax={100}
            aria-valuenow={percent}
            className="h-1.5 w-full max-w-sm overflow-hidden rounded-full bg-zinc-200 dark:bg-zinc-800"
          >
            <div className="h-full rounded-full bg-sky-600 transition-[width] dark:bg-sky-400" style={{ width: `${percent}%` }} />
          </div>
          <p className="text-sm tabular-nums text-zinc-600 dark:text-zinc-300">
            {state.total === undefined
              ? 'Downloading…'
              : `${formatMiB(state.downloaded)} / ${formatMiB(state.total)} MB`}
          </p>
          <p className="text-xs text-zinc-600 dark:text-zinc-400">
            The app will restart automatically when the install finishes.
          </p>
        </Centered>
      );
    }
  }
}
