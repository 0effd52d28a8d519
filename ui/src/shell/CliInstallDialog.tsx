import { useEffect, type ReactNode, type RefObject } from 'react';
import { CircleCheck, Copy, Download, ExternalLink, Terminal, X } from 'lucide-react';
import { NODE_DOWNLOAD_URL } from '../platform/settings';
import { openExternal } from '../platform/shell';
import { Button } from '../ui/Button';
import { Spinner } from '../ui/Spinner';
import { downloadProgress, FAILED_LINES_SHOWN, INSTALL_COMMAND } from './cli/format';
import { LogBox } from './cli/LogBox';
import { useCopy } from './cli/useCopy';
import { useInstallFlow, type InstallState } from './cli/useInstallFlow';
import { Modal } from '../ui/Modal';

export interface CliInstallDialogProps {
  open: boolean;
  onClose: () => void;
  /** Takes the focus on close when the control that opened the dialog has gone. */
  fallbackFocus?: RefObject<HTMLElement | null>;
  /** The CLI is now installed; the picker asks for the account again. */
  onInstalled: () => void;
}

/** Checks for npm, provisions a private Node.js when needed and installs the CLI. */
export function CliInstallDialog({ open, onClose, onInstalled, fallbackFocus }: CliInstallDialogProps) {
  const { state, check, installNode, installCli } = useInstallFlow(open, onInstalled);
  const { copied, copy, reset } = useCopy(INSTALL_COMMAND);

  // Every check (opening, "Re-check", after a Node install) starts without "Copied!".
  useEffect(() => {
    if (state.kind === 'checking') reset();
  }, [state.kind, reset]);

  if (!open) return null;
  const closable = state.kind !== 'installing';

  return (
    // Each step takes the focus to its own next action (never the close button, where
    // Enter would close the dialog).
    <Modal
      labelledBy="cli-install-title"
      onClose={onClose}
      closable={closable}
      focusKey={state.kind}
      fallbackFocus={fallbackFocus}
    >
      <div className="flex items-center gap-2 border-b border-zinc-200 px-4 py-3 dark:border-zinc-800">
        <Terminal className="h-4 w-4 text-sky-600 dark:text-sky-400" aria-hidden="true" />
        <h2 id="cli-install-title" className="font-semibold">
          Install Tolvarine CLI
        </h2>
        <button
          type="button"
          onClick={onClose}
          disabled={!closable}
          aria-label="Close"
          className="focus-ring ml-auto inline-flex h-7 w-7 items-center justify-center rounded-md text-zinc-500 hover:bg-zinc-100 hover:text-zinc-900 disabled:opacity-40 disabled:hover:bg-transparent dark:text-zinc-400 dark:hover:bg-zinc-800 dark:hover:text-zinc-100"
        >
          <X className="h-4 w-4" aria-hidden="true" />
        </button>
      </div>
      <div className="min-h-0 overflow-y-auto p-4 text-sm">
        <Body
          state={state}
          copied={copied}
          onCopy={() => void copy()}
          onRecheck={() => void check()}
          onInstallNode={() => void installNode()}
          onInstall={() => void installCli()}
          onContinue={onClose}
        />
      </div>
    </Modal>
  );
}

interface BodyProps {
  state: InstallState;
  copied: boolean;
  onCopy: () => void;
  onRecheck: () => void;
  onInstallNode: () => void;
  onInstall: () => void;
  onContinue: () => void;
}

function Body({ state, copied, onCopy, onRecheck, onInstallNode, onInstall, onContinue }: BodyProps) {
  switch (state.kind) {
    case 'checking':
      return <Busy>Checking your system…</Busy>;

    case 'needs_node':
      return (
        <div className="space-y-4">
          <p className="text-zinc-700 dark:text-zinc-300">
            The Tolvarine CLI runs on <strong>Node.js</strong>, and we couldn't find it on your machine. We
            can install a private copy for you in your home folder — it won't touch your system Node if you add
            one later.
          </p>
          <div className="flex flex-wrap items-center gap-3">
            <Button variant="primary" onClick={onInstallNode} data-autofocus>
              <Download className="h-4 w-4" aria-hidden="true" />
              Install Node automatically (~30 MB)
            </Button>
            <a
              href={NODE_DOWNLOAD_URL}
              onClick={(e) => {
                e.preventDefault();
                void openExternal(NODE_DOWNLOAD_URL).catch(() => {});
              }}
              className="focus-ring inline-flex items-center gap-1 rounded text-sky-700 hover:underline dark:text-sky-400"
            >
              I'll install it myself
              <ExternalLink className="h-3.5 w-3.5" aria-hidden="true" />
            </a>
          </div>
          <div className="flex items-center justify-between gap-3 border-t border-zinc-200 pt-3 dark:border-zinc-800">
            <p className="text-xs text-zinc-500 dark:text-zinc-400">
              If you install Node yourself, click <strong>Re-check</strong> when you're done.
            </p>
            <Button onClick={onRecheck}>
              Re-check
            </Button>
          </div>
        </div>
      );

    case 'installing_node': {
      const view = downloadProgress(state.downloaded, state.total);
      return (
        <div className="space-y-3">
          <Busy>Downloading Node.js…</Busy>
          <div
            role="progressbar"
            aria-label="Node.js download"
            aria-valuemin={0}
            aria-valuemax={100}
            aria-valuenow={state.total > 0 ? Number.parseFloat(view.fill) : undefined}
            className="h-2 overflow-hidden rounded-full bg-zinc-200 dark:bg-zinc-800"
          >
            <div className="h-full rounded-full bg-sky-500 transition-[width]" style={{ width: view.fill }} />
          </div>
          <div className="flex justify-between font-mono text-xs text-zinc-500 dark:text-zinc-400">
            <span>{view.amount}</span>
            <span>{view.percent}</span>
          </div>
          {state.lines.length > 0 && (
            <LogBox label="Node.js installer output" lines={state.lines} className="min-h-[60px] max-h-[140px]" />
          )}
        </div>
      );
    }

    case 'ready':
      return (
        <div className="space-y-4">
          <p className="text-zinc-700 dark:text-zinc-300">
            Ready to install. We'll put the CLI in your home folder (no admin rights needed) and verify it works.
          </p>
          <p className="font-mono text-xs text-zinc-500 dark:text-zinc-400">npm {state.npmVersion} detected</p>
          <div className="flex flex-wrap gap-2">
            <Button variant="primary" onClick={onInstall} data-autofocus>
              <Download className="h-4 w-4" aria-hidden="true" />
              Install
            </Button>
            <Button onClick={onCopy} title="Copy the install command to run yourself in a terminal">
              <Copy className="h-4 w-4" aria-hidden="true" />
              {copied ? 'Copied!' : 'Copy command'}
            </Button>
          </div>
        </div>
      );

    case 'installing':
      return (
        <div className="space-y-3">
          <Busy>Installing — this usually takes 20-60 seconds…</Busy>
          <LogBox
            label="npm output"
            lines={state.lines}
            placeholder="Spawning npm…"
            className="min-h-[180px] max-h-[260px]"
            autoFocus
          />
        </div>
      );

    case 'installed':
      return (
        <div className="space-y-4">
          <p className="flex items-center gap-2 text-zinc-800 dark:text-zinc-200">
            <CircleCheck className="h-5 w-5 shrink-0 text-emerald-600 dark:text-emerald-400" aria-hidden="true" />
            CLI installed. You can sign in now.
          </p>
          <div className="flex justify-end">
            <Button variant="primary" onClick={onContinue} data-autofocus>
              Continue
            </Button>
          </div>
        </div>
      );

    case 'failed':
      return (
        <div className="space-y-3">
          <p
            role="alert"
            className="whitespace-pre-wrap break-words rounded-lg border border-rose-300 bg-rose-50 px-3 py-2 text-rose-900 dark:border-rose-900 dark:bg-rose-950/40 dark:text-rose-200"
          >
            {state.message}
          </p>
          {state.lines.length > 0 && (
            <LogBox
              label="npm output"
              lines={state.lines.slice(-FAILED_LINES_SHOWN)}
              className="min-h-[60px] max-h-[140px]"
            />
          )}
          <p className="text-zinc-700 dark:text-zinc-300">
            If this looks like a permissions issue, try running the command yourself in a terminal:
          </p>
          <div className="flex items-start gap-2 rounded-lg bg-zinc-100 py-1.5 pl-3 pr-1.5 dark:bg-zinc-800">
            {/* Wraps at spaces and dashes, so the whole command stays visible and selectable. */}
            <code className="min-w-0 flex-1 self-center bg-transparent px-0 text-xs break-words">{INSTALL_COMMAND}</code>
            <Button onClick={onCopy} className="shrink-0 py-1">
              {copied ? 'Copied!' : 'Copy'}
            </Button>
          </div>
          <div className="flex justify-end">
            <Button variant="primary" onClick={onInstall} data-autofocus>
              Try again
            </Button>
          </div>
        </div>
      );
  }
}

function Busy({ children }: { children: ReactNode }) {
  return (
    <p className="flex items-center gap-2 text-zinc-700 dark:text-zinc-300">
      <Spinner className="h-4 w-4 shrink-0 text-sky-600 dark:text-sky-400" />
      {children}
    </p>
  );
}
