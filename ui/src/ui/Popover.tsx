import { useLayoutEffect, useRef, type ReactNode, type RefObject } from 'react';
import { FOCUSABLE, trapTab } from './focusTrap';
import { useKeys } from './keymap';

interface Props {
  /** Accessible name of the popover. */
  label: string;
  /** The control that opened it: the popover opens below it and gives it the focus back. */
  anchor: RefObject<HTMLElement | null>;
  onClose: () => void;
  /** Width and layout of the panel. */
  className?: string;
  children: ReactNode;
}

const MARGIN = 8;

/**
 * A panel that floats below a control, kept inside the window. It holds the
 * keyboard like a dialog (Tab stays inside, Escape closes); a press outside
 * closes it. Focus starts on its `data-autofocus` element, else its first
 * control, and returns to the anchor.
 */
export function Popover({ label, anchor, onClose, className = '', children }: Props) {
  const panel = useRef<HTMLDivElement>(null);

  const trap = (e: KeyboardEvent) => (panel.current ? trapTab(e, panel.current) : false);
  useKeys('modal', { Escape: onClose, Tab: trap, 'Shift-Tab': trap });

  useLayoutEffect(() => {
    const el = panel.current;
    const at = anchor.current?.getBoundingClientRect();
    if (!el || !at) return;
    const { width, height } = el.getBoundingClientRect();
    // Placed before the first paint, so it never shows anywhere else.
    el.style.left = `${Math.max(MARGIN, Math.min(at.left, window.innerWidth - width - MARGIN))}px`;
    el.style.top = `${Math.max(MARGIN, Math.min(at.bottom + 4, window.innerHeight - height - MARGIN))}px`;
    (el.querySelector<HTMLElement>('[data-autofocus]') ?? el.querySelector<HTMLElement>(FOCUSABLE) ?? el).focus();
    const opener = anchor.current;
    return () => opener?.focus();
  }, [anchor]);

  useLayoutEffect(() => {
    // The anchor toggles the popover itself; a press anywhere else closes it.
    const outside = (e: Event) => {
      if (!(e.target instanceof Node)) return;
      if (!panel.current?.contains(e.target) && !anchor.current?.contains(e.target)) onClose();
    };
    window.addEventListener('pointerdown', outside, true);
    return () => window.removeEventListener('pointerdown', outside, true);
  }, [anchor, onClose]);

  return (
    <div
      ref={panel}
      role="dialog"
      aria-label={label}
      tabIndex={-1}
      className={`fixed z-50 rounded-lg border border-zinc-200 bg-white text-zinc-900 shadow-xl outline-none dark:border-zinc-700 dark:bg-zinc-900 dark:text-zinc-100 ${className}`}
    >
      {children}
    </div>
  );
}
