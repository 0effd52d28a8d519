import type { ReactNode } from 'react';
import { Maximize2, X, ZoomIn, ZoomOut } from 'lucide-react';

export interface ToolbarAction {
  label: string;
  icon: ReactNode;
  onClick: () => void;
}

/** The corner button: "Fullscreen" inline, "Close (Esc)" in the overlay. */
export function cornerAction(inOverlay: boolean, onClick: () => void): ToolbarAction {
  return inOverlay
    ? { label: 'Close (Esc)', icon: <X className="h-4 w-4" aria-hidden="true" />, onClick }
    : { label: 'Fullscreen', icon: <Maximize2 className="h-4 w-4" aria-hidden="true" />, onClick };
}

export const zoomActions = (zoomOut: () => void, zoomIn: () => void): ToolbarAction[] => [
  { label: 'Zoom out', icon: <ZoomOut className="h-4 w-4" aria-hidden="true" />, onClick: zoomOut },
  { label: 'Zoom in', icon: <ZoomIn className="h-4 w-4" aria-hidden="true" />, onClick: zoomIn },
];

export const clamp = (value: number, min: number, max: number) => Math.min(max, Math.max(min, value));

/** Top-right buttons of a diagram viewer, faded until hovered. */
export function DiagramToolbar({ actions }: { actions: ToolbarAction[] }) {
  return (
    <div className="absolute top-2 right-2 z-10 flex gap-1">
      {actions.map(({ label, icon, onClick }) => (
        <button
          key={label}
          type="button"
          aria-label={label}
          title={label}
          onClick={onClick}
          className="focus-ring flex h-7 w-7 items-center justify-center rounded-md border border-zinc-200 bg-white text-zinc-700 opacity-70 shadow-sm hover:opacity-100 dark:border-zinc-700 dark:bg-zinc-900 dark:text-zinc-200"
        >
          {icon}
        </button>
      ))}
    </div>
  );
}

/** A diagram that could not be drawn: the reason, then its source. */
export function DiagramFailure({ title, message, source }: { title: string; message: string; source: string }) {
  return (
    <div className="not-prose my-4 rounded-lg border border-rose-300 bg-rose-50 p-3 text-sm text-rose-800 dark:border-rose-800 dark:bg-rose-950/40 dark:text-rose-200">
      <p className="font-medium">
        {title}: {message}
      </p>
      <pre className="mt-2 overflow-x-auto text-xs">
        <code className="bg-transparent p-0">{source}</code>
      </pre>
    </div>
  );
}

export const errorText = (e: unknown) => (e instanceof Error ? e.message : String(e));
