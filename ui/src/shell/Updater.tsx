import { useEffect } from 'react';
import { Info } from 'lucide-react';
import { showCurrentWindow } from '../lib/commands';
import { afterTwoFrames } from '../lib/frames';
import { closeWindow } from '../lib/shell';

/** Updater window until the updater facility is available. */
export function Updater() {
  useEffect(() => afterTwoFrames(() => void showCurrentWindow().catch(() => {})), []);

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape') void closeWindow().catch(() => {});
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);

  return (
    <div className="flex h-full select-none flex-col bg-zinc-50 dark:bg-zinc-950">
      <div className="h-9 shrink-0" />
      <main className="m-6 flex flex-1 flex-col items-center justify-center gap-3 text-center">
        <Info className="h-8 w-8 text-zinc-400 dark:text-zinc-500" aria-hidden="true" />
        <h1 className="text-base font-semibold">No update information is available yet.</h1>
        <p className="max-w-sm text-sm text-zinc-500 dark:text-zinc-400">
          Checking for updates isn't available in this build.
        </p>
        <button
          type="button"
          autoFocus
          onClick={() => void closeWindow().catch(() => {})}
          className="focus-ring mt-3 rounded-md border border-zinc-300 bg-white px-4 py-1.5 text-sm font-medium hover:bg-zinc-100 dark:border-zinc-700 dark:bg-zinc-900 dark:hover:bg-zinc-800"
        >
          Close
        </button>
      </main>
    </div>
  );
}
