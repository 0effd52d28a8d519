// Keeping keyboard focus inside a modal surface (dialogs, notices).

export const FOCUSABLE =
  'a[href], button:not([disabled]), input:not([disabled]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

/**
 * Whether a keydown is Tab or Shift+Tab. WebKitGTK reports a real Shift+Tab
 * with `key` "Unidentified" and `code` "Tab", so the key name alone misses it.
 */
export const isTab = (e: KeyboardEvent) => e.key === 'Tab' || e.code === 'Tab';

/**
 * Handles Tab and Shift+Tab inside `container`: focus moves to the next or
 * previous focusable element there, wrapping at both ends, and never leaves.
 * Returns false, doing nothing, for any other key.
 */
export function trapTab(e: KeyboardEvent, container: HTMLElement): boolean {
  if (!isTab(e)) return false;
  e.preventDefault();
  const items = [...container.querySelectorAll<HTMLElement>(FOCUSABLE)];
  if (items.length === 0) {
    container.focus();
    return true;
  }
  const at = items.findIndex((el) => el === document.activeElement);
  const last = items.length - 1;
  const next = e.shiftKey ? (at <= 0 ? last : at - 1) : at < 0 || at === last ? 0 : at + 1;
  items[next]?.focus();
  return true;
}
