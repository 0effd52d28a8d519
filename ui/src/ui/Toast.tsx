import { useEffect, useState } from 'react';
import { CircleAlert, CircleCheck, Info, X } from 'lucide-react';
import { afterTwoFrames } from '../platform/frames';
import { useLatest } from './useLatest';

export type ToastKind = 'info' | 'success' | 'error';

export interface ToastMessage {
  /** A new id is a new toast, even with the same text. */
  id: number;
  kind: ToastKind;
  message: string;
  /** How long it stays; 0 keeps it until dismissed. */
  durationMs?: number;
}

export const TOAST_MS = 3000;
export const TOAST_FADE_MS = 250;
export const TOAST_DISMISS_FADE_MS = 200;

let lastId = 0;
/** A toast with a fresh id. */
export const toast = (kind: ToastKind, message: string, durationMs?: number): ToastMessage => ({
  id: ++lastId,
  kind,
  message,
  durationMs,
});

const ICONS = { info: Info, success: CircleCheck, error: CircleAlert };
const TONES: Record<ToastKind, string> = {
  info: 'text-zinc-600 dark:text-zinc-300',
  success: 'text-emerald-700 dark:text-emerald-400',
  error: 'text-rose-700 dark:text-rose-400',
};

type Phase = 'shown' | 'leaving';

/**
 * One toast at a time, bottom right: it slides in once painted, stays its
 * time, fades, and then `onGone` lets the owner clear its slot. A new toast
 * replaces the one shown.
 */
export function Toast({ toast: current, onGone }: { toast: ToastMessage | null; onGone: (id: number) => void }) {
  // Of the toast with this id; any other toast is still entering.
  const [phase, setPhase] = useState<{ id: number; phase: Phase; fadeMs: number }>();
  const gone = useLatest(onGone);
  const id = current?.id;
  const duration = current?.durationMs ?? TOAST_MS;

  useEffect(() => {
    if (id === undefined) return;
    const stopFrames = afterTwoFrames(() => setPhase({ id, phase: 'shown', fadeMs: TOAST_FADE_MS }));
    const timer = duration > 0 ? setTimeout(() => setPhase({ id, phase: 'leaving', fadeMs: TOAST_FADE_MS }), duration) : undefined;
    return () => {
      stopFrames();
      clearTimeout(timer);
    };
  }, [id, duration]);

  const leaving = phase?.id === id && phase?.phase === 'leaving';
  const fadeMs = phase?.fadeMs;
  useEffect(() => {
    if (!leaving || id === undefined) return;
    const timer = setTimeout(() => gone.current(id), fadeMs);
    return () => clearTimeout(timer);
  }, [leaving, id, fadeMs, gone]);

  if (!current) return null;
  const Icon = ICONS[current.kind];
  const visible = phase?.id === current.id && phase.phase === 'shown';
  return (
    <div
      role={current.kind === 'error' ? 'alert' : 'status'}
      className={`fixed right-4 bottom-10 z-30 flex max-w-[280px] items-start gap-2 rounded-lg border border-zinc-200 bg-white px-3 py-2 text-sm text-zinc-900 shadow-lg transition-[opacity,transform] duration-200 dark:border-zinc-700 dark:bg-zinc-900 dark:text-zinc-100 ${
        visible ? 'translate-y-0 opacity-100' : 'translate-y-2 opacity-0'
      }`}
    >
      <Icon className={`mt-0.5 h-4 w-4 shrink-0 ${TONES[current.kind]}`} aria-hidden="true" />
      <p className="min-w-0 flex-1 break-words">{current.message}</p>
      <button
        type="button"
        aria-label="Dismiss"
        onClick={() => setPhase({ id: current.id, phase: 'leaving', fadeMs: TOAST_DISMISS_FADE_MS })}
        className="focus-ring -mr-1 inline-flex h-5 w-5 shrink-0 items-center justify-center rounded text-zinc-500 hover:text-zinc-900 dark:text-zinc-400 dark:hover:text-zinc-100"
      >
        <X className="h-3.5 w-3.5" aria-hidden="true" />
      </button>
    </div>
  );
}
