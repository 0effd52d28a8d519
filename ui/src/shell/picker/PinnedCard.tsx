import { PinOff } from 'lucide-react';
import type { RecentEntry } from '../../platform/types';
import { LoadingDots } from './LoadingDots';
import type { ProjectStatus } from './rules';
import { StatusLine } from './StatusLine';

interface Props {
  entry: RecentEntry;
  status: ProjectStatus | undefined;
  opening: boolean;
  onOpen: () => void;
  onUnpin: () => void;
}

export function PinnedCard({ entry, status, opening, onOpen, onUnpin }: Props) {
  return (
    <li className="group relative">
      <button
        type="button"
        onClick={onOpen}
        className="focus-ring flex w-full flex-col gap-1 rounded-xl border border-zinc-200 bg-white p-3 pr-10 text-left shadow-sm transition-colors hover:border-sky-400 hover:bg-sky-50/60 dark:border-zinc-800 dark:bg-zinc-900 dark:hover:border-sky-500/70 dark:hover:bg-sky-950/30"
      >
        <span className="flex min-w-0 items-center gap-2">
          <span title={entry.display_name} className="truncate font-medium">
            {entry.display_name}
          </span>
          {opening && <LoadingDots />}
        </span>
        <span title={entry.path} className="truncate text-xs text-zinc-500 dark:text-zinc-400">
          {entry.path}
        </span>
        <StatusLine status={status} />
      </button>
      <button
        type="button"
        onClick={onUnpin}
        aria-label={`Unpin ${entry.display_name}`}
        title="Unpin"
        className="focus-ring absolute top-2 right-2 inline-flex h-7 w-7 items-center justify-center rounded-md text-zinc-400 transition-colors hover:bg-zinc-100 hover:text-zinc-700 dark:text-zinc-500 dark:hover:bg-zinc-800 dark:hover:text-zinc-200"
      >
        <PinOff className="h-4 w-4" aria-hidden="true" />
      </button>
    </li>
  );
}
