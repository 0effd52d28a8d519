import { useLayoutEffect, useRef, useState, type KeyboardEvent } from 'react';
import type { BoundCommand } from './commands';
import { useKeys } from './keymap';

export interface MenuItem {
  label: string;
  /** A shortcut shown beside the label (display only). */
  hint?: string;
  danger?: boolean;
  /** Dimmed and inert. */
  disabled?: boolean;
  onSelect: () => void;
}

/** A menu item for a command: enabled exactly when the command can run. */
export const commandItem = (label: string, command: BoundCommand, hint?: string): MenuItem => ({
  label,
  hint,
  disabled: !command.canRun(),
  onSelect: () => void command.run(),
});

interface Props {
  /** Accessible name of the menu. */
  label: string;
  items: MenuItem[];
  /** Where it opens (the pointer), in viewport pixels. */
  at: { x: number; y: number };
  onClose: () => void;
  /** Kept between the menu and the window's edges. */
  margin?: number;
}

/**
 * A floating menu at a point, kept inside the window. The first enabled item
 * takes the focus; arrows, Home and End move between items; Escape, Tab, a
 * press outside and any scroll close it. Choosing an item closes the menu first.
 */
export function Menu({ label, items, at, onClose, margin = 4 }: Props) {
  const menu = useRef<HTMLDivElement>(null);
  const [place, setPlace] = useState(at);

  useLayoutEffect(() => {
    const el = menu.current;
    if (!el) return;
    const { width, height } = el.getBoundingClientRect();
    setPlace({
      x: Math.max(margin, Math.min(at.x, window.innerWidth - width - margin)),
      y: Math.max(margin, Math.min(at.y, window.innerHeight - height - margin)),
    });
    el.querySelector<HTMLElement>('[role="menuitem"]:not([disabled])')?.focus();
  }, [at, margin]);

  useLayoutEffect(() => {
    const outside = (e: Event) => {
      if (!(e.target instanceof Node && menu.current?.contains(e.target))) onClose();
    };
    window.addEventListener('pointerdown', outside, true);
    window.addEventListener('scroll', onClose, true);
    window.addEventListener('blur', onClose);
    return () => {
      window.removeEventListener('pointerdown', outside, true);
      window.removeEventListener('scroll', onClose, true);
      window.removeEventListener('blur', onClose);
    };
  }, [onClose]);

  // Holds the keyboard like a dialog while open.
  useKeys('modal', { Escape: onClose, Tab: onClose, 'Shift-Tab': onClose });

  const move = (e: KeyboardEvent) => {
    const enabled = [...(menu.current?.querySelectorAll<HTMLElement>('[role="menuitem"]:not([disabled])') ?? [])];
    const at = enabled.indexOf(document.activeElement as HTMLElement);
    const next = { ArrowDown: at + 1, ArrowUp: at - 1, Home: 0, End: enabled.length - 1 }[e.key];
    if (next === undefined || enabled.length === 0) return;
    e.preventDefault();
    enabled[(next + enabled.length) % enabled.length]?.focus();
  };

  return (
    <div
      ref={menu}
      role="menu"
      aria-label={label}
      onKeyDown={move}
      style={{ left: place.x, top: place.y }}
      className="fixed z-50 min-w-[180px] rounded-md border border-zinc-200 bg-white py-1 text-sm text-zinc-900 shadow-lg dark:border-zinc-700 dark:bg-zinc-900 dark:text-zinc-100"
    >
      {items.map((item) => (
        <button
          key={item.label}
          type="button"
          role="menuitem"
          disabled={item.disabled}
          onClick={() => {
            onClose();
            item.onSelect();
          }}
          className={`flex w-full items-center justify-between gap-6 px-3 py-1.5 text-left outline-none hover:bg-zinc-100 focus-visible:bg-zinc-100 disabled:cursor-default disabled:opacity-50 disabled:hover:bg-transparent dark:hover:bg-zinc-800 dark:focus-visible:bg-zinc-800 ${
            item.danger ? 'text-rose-700 dark:text-rose-400' : ''
          }`}
        >
          <span>{item.label}</span>
          {item.hint && <span className="text-xs text-zinc-600 dark:text-zinc-400">{item.hint}</span>}
        </button>
      ))}
    </div>
  );
}
