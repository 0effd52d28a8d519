import { Pencil } from 'lucide-react';

/** Marks a page whose text has unsaved edits. */
export function DraftPill({ className = '' }: { className?: string }) {
  return (
    <span
      title="Unsaved draft — press ⌘S to save"
      className={`inline-flex shrink-0 items-center gap-1 rounded-full bg-amber-100 text-xs font-medium text-amber-900 dark:bg-amber-900/50 dark:text-amber-200 ${className}`}
    >
      <Pencil className="h-3 w-3" aria-hidden="true" />
      Draft
    </span>
  );
}
