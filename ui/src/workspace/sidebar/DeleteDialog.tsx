import { TriangleAlert } from 'lucide-react';
import { ActionDialog } from './ActionDialog';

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
  return (
    <ActionDialog
      id="delete-page-title"
      icon={<TriangleAlert className="mt-0.5 h-5 w-5 shrink-0 text-rose-700 dark:text-rose-400" aria-hidden="true" />}
      heading="Delete this page?"
      subject={<p className="font-mono text-xs break-all text-zinc-600 dark:text-zinc-400">{relPath}</p>}
      run={async () => {
        await remove();
        onClose();
      }}
      action={{ label: 'Delete', busyLabel: 'Deleting…', variant: 'danger', autoFocus: true }}
      onClose={onClose}
    >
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
    </ActionDialog>
  );
}
