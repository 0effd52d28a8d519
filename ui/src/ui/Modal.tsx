import { useEffect, useRef, type ReactNode, type RefObject } from 'react';
import { FOCUSABLE, trapTab } from './focusTrap';
import { useKeys, type Layer } from './keymap';

interface Props {
  /** Id of the element that names the dialog. */
  labelledBy: string;
  onClose: () => void;
  /** False while work runs that the dialog must not be closed over. */
  closable?: boolean;
  /** False for a dialog that a stray press outside must not dismiss. */
  clickOutsideCloses?: boolean;
  /** Focused on open; otherwise the element marked `data-autofocus`, else the panel itself. */
  initialFocus?: RefObject<HTMLElement | null>;
  /**
   * Names what the panel shows; when it changes (a step of a flow), focus moves to
   * the new content's `data-autofocus` element, else to the panel.
   */
  focusKey?: string;
  /** Takes the focus on close when the element that had it before has gone: its first control, else itself. */
  fallbackFocus?: RefObject<HTMLElement | null>;
  /** Width and layout of the panel. */
  panelClassName?: string;
  /** "alert" for a notice that must stay above any dialog. */
  layer?: Extract<Layer, 'modal' | 'alert'>;
  children: ReactNode;
}

/**
 * Modal panel over a dimmed backdrop. Keeps Tab inside the panel, closes on
 * Escape and on a press outside the panel (when closable) and hands focus
 * back to where it was when it goes away.
 */
export function Modal({
  labelledBy,
  onClose,
  closable = true,
  clickOutsideCloses = true,
  initialFocus,
  focusKey,
  fallbackFocus,
  panelClassName = 'max-w-lg',
  layer = 'modal',
  children,
}: Props) {
  const panel = useRef<HTMLDivElement>(null);
  const trap = (e: KeyboardEvent) => (panel.current ? trapTab(e, panel.current) : false);
  useKeys(layer, {
    Escape: () => {
      if (closable) onClose();
    },
    Tab: trap,
    'Shift-Tab': trap,
  });

  const focusContent = () => {
    const p = panel.current;
    (p?.querySelector<HTMLElement>('[data-autofocus]') ?? p)?.focus();
  };

  useEffect(() => {
    const previous = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    if (initialFocus?.current) initialFocus.current.focus();
    else focusContent();
    const fallback = fallbackFocus?.current;
    const own = panel.current;
    return () => {
      // Another dialog that opened as this one went keeps the focus it took.
      const active = document.activeElement;
      if (active && active !== document.body && !own?.contains(active)) return;
      if (previous?.isConnected) previous.focus();
      else if (fallback?.isConnected) (fallback.querySelector<HTMLElement>(FOCUSABLE) ?? fallback).focus();
    };
    // Mount-only: focus moves in once and back once.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const shown = useRef(focusKey);
  useEffect(() => {
    if (shown.current === focusKey) return;
    shown.current = focusKey;
    focusContent();
  });

  // A focused control that went away (the button that started a step) leaves focus on the
  // page body, behind the dialog; it comes back into the panel.
  useEffect(() => {
    if (!document.activeElement || document.activeElement === document.body) focusContent();
  });

  return (
    <div
      className="fixed inset-0 z-40 flex items-center justify-center bg-zinc-950/40 p-4 backdrop-blur-sm"
      onMouseDown={(e) => {
        if (e.target === e.currentTarget && closable && clickOutsideCloses) onClose();
      }}
    >
      <div
        ref={panel}
        role="dialog"
        aria-modal="true"
        aria-labelledby={labelledBy}
        tabIndex={-1}
        className={`flex max-h-[calc(100vh-2rem)] w-full flex-col overflow-hidden rounded-xl border border-zinc-200 bg-white text-zinc-900 shadow-2xl outline-none dark:border-zinc-800 dark:bg-zinc-900 dark:text-zinc-100 ${panelClassName}`}
      >
        {children}
      </div>
    </div>
  );
}
