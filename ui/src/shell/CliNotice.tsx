import { useEffect, useRef } from 'react';
import { TriangleAlert } from 'lucide-react';

interface Props {
  current: string | null;
  required: string;
  onDismiss: () => void;
}

/** Shown over any view when the installed CLI is older than the app needs. */
export function CliNotice({ current, required, onDismiss }: Props) {
  const laterRef = useRef<HTMLButtonElement>(null);

  useEffect(() => {
    laterRef.current?.focus();
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== 'Escape') return;
      e.stopPropagation();
      onDismiss();
    };
    // Capture phase: Escape dismisses this notice before anything underneath sees it.
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, [onDismiss]);

  return (
    <div className="fixed inset-0 z-50 flex items-center justify-center bg-zinc-950/40 p-4 backdrop-blur-sm">
      <div
        role="alertdialog"
        aria-modal="true"
        aria-labelledby="cli-notice-title"
        aria-describedby="cli-notice-text"
        className="w-full max-w-lg rounded-xl border border-zinc-200 bg-white p-5 shadow-xl dark:border-zinc-800 dark:bg-zinc-900"
      >
        <div className="flex gap-3">
          <TriangleAlert className="mt-0.5 h-5 w-5 shrink-0 text-amber-500" aria-hidden="true" />
          <div className="space-y-2">
            <h2 id="cli-notice-title" className="font-semibold">
              Tolvarine CLI update required
            </h2>
            <p id="cli-notice-text" className="text-sm text-zinc-700 dark:text-zinc-300">
              This app needs CLI <code>{required}</code> or newer to push to cloud projects. You
              have <code>{current ?? 'unknown'}</code>.
            </p>
            <p className="text-xs text-zinc-500 dark:text-zinc-400">
              Older versions cache per-tenant Ravo tokens, which fail with "invalid or expired
              token" against org-owned repos. The new version routes through the Keelgate git
              gateway instead.
            </p>
          </div>
        </div>
        <div className="mt-5 flex justify-end">
          <button
            ref={laterRef}
            type="button"
            title="Esc"
            onClick={onDismiss}
            className="focus-ring rounded-md border border-zinc-300 px-3 py-1.5 text-sm font-medium hover:bg-zinc-100 dark:border-zinc-700 dark:hover:bg-zinc-800"
          >
            Later
          </button>
        </div>
      </div>
    </div>
  );
}
