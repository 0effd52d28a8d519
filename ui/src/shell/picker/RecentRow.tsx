import { Pin, X } from 'lucide-react';
import type { RecentEntry } from '../../platform/types';
import { LoadingDots } from './LoadingDots';
import type { ProjectStatus } from './rules';
import { StatusLine } from './StatusLine';

interface Props {
  entry: RecentEntry;
  status: ProjectStatus | undefined;
  opening: boolean;
  onOpen: () => void;
  onPin: () => void;
  onRemove: () => void;
}

// Shown on hover, and whenever keyboard focus is anywhere in the row.
const REVEAL =
  'opacity-0 group-hover:opacity-100 group-focus-within:opacity-100 focus-visible:opacity-100';

export function RecentRow({ entry, status, opening, onOpen, onPin, onRemove }: Props) {
  return (
    <li className="group relative">
      <button
        type="button"
        onClick={onOpen}
        className="focus-ring flex w-full flex-col gap-0.5 rounded-lg px-3 py-2 pr-28 text-left transition-colors hover:bg-zinc-100 dark:hover:bg-zinc-900"
      >
        <span className="flex min-w-0 items-center gap-2">
          <span className="truncate font-medium">{entry.display_name}</span>
          {opening && <LoadingDots />}
        </span>
        <span title={entry.path} className="truncate text-xs text-zinc-500 dark:text-zinc-400">
          {entry.path}
        </span>
        <StatusLine status={status} />
      </button>
      <span className="absolute top-1/2 right-2 flex -translate-y-1/2 items-center gap-1">
        <button
          type="button"
          onClick={onPin}
          aria-label={`Pin ${entry.display_name}`}
          title="Pin to top"
          className={`focus-ring inline-flex h-7 w-7 items-center justify-center rounded-md text-zinc-500 transition hover:bg-zinc-200/80 hover:text-zinc-900 dark:text-zinc-400 dark:hover:bg-zinc-800 dark:hover:text-zinc-100 ${REVEAL}`}
        >
          <Pin className="h-4 w-4" aria-hidden="true" />
        </button>
        <button
          type="button"
          onClick={onRemove}
          aria-label={`Remove ${entry.display_name} from recent`}
          className={`focus-ring inline-flex h-7 items-center gap-1 rounded-md px-2 text-xs font-medium text-zinc-500 transition hover:bg-rose-50 hover:text-rose-700 dark:text-zinc-400 dark:hover:bg-rose-950/40 dark:hover:text-rose-300 ${REVEAL}`}
        >
          <X className="h-3.5 w-3.5" aria-hidden="true" />
          Remove
        </button>
      </span>
    </li>
  );
}
