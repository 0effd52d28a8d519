import { useEffect, useRef, type ReactNode, type RefObject } from 'react';
import { FOCUSABLE, trapTab } from './focusTrap';
import { useKeys, type Layer } from './keymap';

interface Props {
  /** Id of the element that names the dialog. */
  labelledBy: string;
  onClose: () => void;
  /** False while work runs that the dialog must not be closed over. */
  closable?: boolean;
  /** Focused on open; otherwise the first focusable element. */
  initialFocus?: RefObject<HTMLElement | null>;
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
  initialFocus,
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

  useEffect(() => {
    const previous = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const first = initialFocus?.current ?? panel.current?.querySelector<HTMLElement>(FOCUSABLE);
    (first ?? panel.current)?.focus();
    return () => {
      if (previous?.isConnected) previous.focus();
    };
    // Mount-only: focus moves in once and back once.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  return (
    <div
      className="fixed inset-0 z-40 flex items-center justify-center bg-zinc-950/40 p-4 backdrop-blur-sm"
      onMouseDown={(e) => {
        if (e.target === e.currentTarget && closable) onClose();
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
