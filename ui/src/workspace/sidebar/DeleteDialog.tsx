import { useState } from 'react';
import { TriangleAlert } from 'lucide-react';
import { Button } from '../../ui/Button';
import { Modal } from '../../ui/Modal';

interface Props {
  title: string;
  relPath: string;
  hasChildren: boolean;
  /** How many of the pages going away hold unsaved edits. */
  drafts: number;
  remove: () => Promise<void>;
  onClose: () => void;
}

export function DeleteDialog({ title, relPath, hasChildren, drafts, remove, onClose }: Props) {
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const confirm = async () => {
    if (busy) return;
    setBusy(true);
    setError(null);
    try {
      await remove();
      onClose();
    } catch (e) {
      setError(String(e));
      setBusy(false);
    }
  };

  return (
    <Modal labelledBy="delete-page-title" onClose={onClose} closable={!busy}>
      <form
        className="flex flex-col gap-4 p-5"
        onSubmit={(e) => {
          e.preventDefault();
          void confirm();
        }}
      >
        <div className="flex items-start gap-3">
          <TriangleAlert className="mt-0.5 h-5 w-5 shrink-0 text-rose-700 dark:text-rose-400" aria-hidden="true" />
          <div className="min-w-0">
            <h2 id="delete-page-title" className="font-semibold">
              Delete this page?
            </h2>
            <p className="font-mono text-xs break-all text-zinc-600 dark:text-zinc-400">{relPath}</p>
          </div>
        </div>
        <div className="space-y-2 text-sm">
          <p>
            <strong>{title}</strong> will be removed from disk.
          </p>
          {hasChildren && <p>This page has nested subpages — they will be deleted too.</p>}
          {drafts > 0 && (
            <p className="font-medium text-amber-800 dark:text-amber-300">
              {drafts === 1 ? 'Its unsaved edits will be lost.' : `Unsaved edits of ${drafts} pages will be lost.`}
            </p>
          )}
          <p className="text-zinc-600 dark:text-zinc-400">
            If your project is under git, the deletion is recoverable from history. Otherwise this is permanent.
          </p>
        </div>
        {error && (
          <p role="alert" className="text-sm break-words text-rose-700 dark:text-rose-400">
            {error}
          </p>
        )}
        <div className="flex justify-end gap-2">
          <Button onClick={onClose} disabled={busy}>
            Cancel
          </Button>
          <Button type="submit" variant="danger" disabled={busy} data-autofocus>
            {busy ? 'Deleting…' : 'Delete'}
          </Button>
        </div>
      </form>
    </Modal>
  );
}
