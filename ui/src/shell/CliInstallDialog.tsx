import { Terminal, X } from 'lucide-react';
import { Modal } from './picker/Modal';

export interface CliInstallDialogProps {
  open: boolean;
  onClose: () => void;
  /** The CLI is now installed; the picker asks for the account again. */
  onInstalled: () => void;
}

const INSTALL_COMMAND = 'npm install -g @tolvarine-labs/cli --foreground-scripts';

/** Puts the Tolvarine CLI in place. For now: the command to run by hand and a re-check. */
export function CliInstallDialog({ open, onClose, onInstalled }: CliInstallDialogProps) {
  if (!open) return null;
  return (
    <Modal labelledBy="cli-install-title" onClose={onClose}>
      <div className="flex items-center gap-2 border-b border-zinc-200 px-4 py-3 dark:border-zinc-800">
        <Terminal className="h-4 w-4 text-sky-600 dark:text-sky-400" aria-hidden="true" />
        <h2 id="cli-install-title" className="font-semibold">
          Install Tolvarine CLI
        </h2>
        <button
          type="button"
          onClick={onClose}
          aria-label="Close"
          className="focus-ring ml-auto inline-flex h-7 w-7 items-center justify-center rounded-md text-zinc-500 hover:bg-zinc-100 hover:text-zinc-900 dark:text-zinc-400 dark:hover:bg-zinc-800 dark:hover:text-zinc-100"
        >
          <X className="h-4 w-4" aria-hidden="true" />
        </button>
      </div>
      <div className="space-y-3 p-4 text-sm">
        <pre className="overflow-x-auto rounded-lg bg-zinc-950 px-3 py-2 font-mono text-xs text-zinc-100">
          {INSTALL_COMMAND}
        </pre>
        <div className="flex justify-end">
          <button
            type="button"
            onClick={() => {
              onInstalled();
              onClose();
            }}
            className="focus-ring rounded-md border border-zinc-300 px-3 py-1.5 font-medium hover:bg-zinc-100 dark:border-zinc-700 dark:hover:bg-zinc-800"
          >
            Re-check
          </button>
        </div>
      </div>
    </Modal>
  );
}
