// The bar over the page while a merge is being resolved: how many files are left, and
// for a conflicting page the button that marks it resolved once nothing is left in it.
import { GitMerge } from 'lucide-react';
import { Button } from '../../ui/Button';
import type { Conflicts } from '../state';

interface Props {
  conflicts: Conflicts;
  /** The selected page when it is one of the conflict files. */
  page: string | null;
  /** Conflicts still open in the page: the rich editor's blocks, else the hunks in its text. */
  openBlocks: number;
  /** Hunks left in the page's text that the rich editor does not show as blocks (in code). */
  markersLeft: boolean;
  onOpenDialog: () => void;
  onMarkResolved: () => void;
}

export function MergeBanner({ conflicts, page, openBlocks, markersLeft, onOpenDialog, onMarkResolved }: Props) {
  const total = conflicts.files.length;
  const left = total - conflicts.resolved.size;
  return (
    <div
      role="region"
      aria-label="Merge in progress"
      className="sticky top-0 z-10 flex items-center gap-2 border-b border-amber-300 bg-amber-100 px-4 py-1.5 text-sm text-amber-950 dark:border-amber-800 dark:bg-amber-950 dark:text-amber-100"
    >
      <GitMerge className="h-4 w-4 shrink-0" aria-hidden="true" />
      <span className="min-w-0 flex-1 truncate">
        Merge in progress —{' '}
        <button type="button" className="focus-ring rounded underline" onClick={onOpenDialog}>
          {left} of {total} files left
        </button>
      </span>
      {page !== null &&
        (openBlocks > 0 ? (
          <Button size="sm" disabled title={`Resolve ${openBlocks} conflict${openBlocks === 1 ? '' : 's'} above first`}>
            {openBlocks} left
          </Button>
        ) : (
          <Button
            size="sm"
            variant="primary"
            disabled={markersLeft}
            title={
              markersLeft
                ? 'The page still holds conflict markers (<<<<<<<, =======, >>>>>>>): marking it resolved would commit them'
                : 'Mark this file resolved'
            }
            onClick={onMarkResolved}
          >
            Mark file resolved
          </Button>
        ))}
    </div>
  );
}
