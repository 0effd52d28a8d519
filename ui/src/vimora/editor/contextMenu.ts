// The editor's own context menu: what can be done with the selection, with
// the shortcuts that do the same. One floating menu per editor, in the body
// so that no overflow of the page clips it.
import type { VimoraEditElement } from './element';
import { openComponentDefinition } from './openDefinition';
import { openPromoteDialog } from './promoteDialog';

export interface ContextMenu {
  /** Opens at a viewport point with the current selection's items, focusing the first enabled one. */
  open(clientX: number, clientY: number): void;
  close(): void;
  readonly isOpen: boolean;
  dispose(): void;
}

interface Item {
  label: string;
  hint?: string;
  disabled?: boolean;
  run(): void;
}

type Entry = Item | 'separator';

/** How far from the viewport's edges the menu stays. */
export const VIEWPORT_MARGIN = 8;

const STYLE = `
.vimora-context-menu { position: fixed; z-index: 2147483000; min-width: 180px; padding: 4px 0; box-sizing: border-box;
  background: var(--vimora-panel-bg, #ffffff); color: var(--vimora-panel-fg, #222222); border: 1px solid var(--vimora-panel-border, #e4e4e7);
  border-radius: 6px; box-shadow: 0 6px 24px rgba(0,0,0,0.16); font: 13px system-ui, -apple-system, sans-serif; outline: none; user-select: none; }
.vimora-context-menu[hidden] { display: none; }
.vimora-context-menu [data-vimora-context-menu="item"] { display: flex; align-items: center; justify-content: space-between; gap: 24px;
  width: 100%; padding: 5px 12px; border: 0; background: transparent; color: inherit; font: inherit; text-align: left; cursor: default; }
.vimora-context-menu [data-vimora-context-menu="item"]:not(:disabled):hover,
.vimora-context-menu [data-vimora-context-menu="item"]:focus-visible { background: var(--vimora-panel-hover-bg, #f4f4f5); outline: none; }
.vimora-context-menu [data-vimora-context-menu="item"]:disabled { color: var(--vimora-panel-muted, #71717a); }
.vimora-context-menu .hint { font-size: 11px; color: var(--vimora-panel-muted, #71717a); }
.vimora-context-menu [data-vimora-context-menu="separator"] { height: 1px; margin: 4px 0; background: var(--vimora-panel-border, #e4e4e7); }
`;

export const isApplePlatform = (): boolean => /Mac|iPhone|iPad|iPod/i.test(navigator.platform || navigator.userAgent);

/** The menu's entries for the selection as it is now. */
function entries(host: VimoraEditElement): Entry[] {
  const { editor } = host;
  const ids = editor.selection;
  const out: Entry[] = [];
  const only = ids.length === 1 ? editor.findItem(ids[0]!) : undefined;
  if (only?.kind === 'component-instance') {
    const name = only.componentName;
    const local = editor.components().some((c) => c.name === name && c.origin === 'local');
    out.push(
      { label: local ? 'Edit component' : 'Go to source', run: () => openComponentDefinition(host, name) },
      {
        label: 'Find instances',
        run: () => {
          const found = editor.instances(name).map((i) => i.id);
          if (found.length > 0) editor.select(found);
        },
      },
      'separator',
    );
  }
  if (ids.length > 1) out.push({ label: 'Make component from selection…', run: () => openPromoteDialog(host) }, 'separator');
  const mod = isApplePlatform() ? '⌘' : 'Ctrl+';
  const disabled = ids.length === 0;
  out.push(
    { label: 'Bring to Front', hint: `${mod}⇧]`, disabled, run: () => editor.bringToFront() },
    { label: 'Bring Forward', hint: `${mod}]`, disabled, run: () => editor.bringForward() },
    { label: 'Send Backward', hint: `${mod}[`, disabled, run: () => editor.sendBackward() },
    { label: 'Send to Back', hint: `${mod}⇧[`, disabled, run: () => editor.sendToBack() },
    'separator',
    { label: 'Duplicate', hint: `${mod}D`, disabled, run: () => editor.duplicateItems() },
    { label: 'Delete', hint: 'Del', disabled, run: () => editor.removeItems(editor.selection) },
  );
  return out;
}

export function installContextMenu(host: VimoraEditElement): ContextMenu {
  let root: HTMLDivElement | undefined;
  let opened = false;

  const enabledItems = () =>
    root ? [...root.querySelectorAll<HTMLButtonElement>('[data-vimora-context-menu="item"]')].filter((b) => !b.disabled) : [];

  function choose(item: Item): void {
    close();
    host.canvas.focus({ preventScroll: true });
    item.run();
  }

  function onKey(e: KeyboardEvent): void {
    // Keys in the menu drive the menu only.
    e.stopPropagation();
    const items = enabledItems();
    const at = items.indexOf(document.activeElement as HTMLButtonElement);
    const focusAt = (i: number) => items[(i + items.length) % items.length]?.focus();
    switch (e.key) {
      case 'ArrowDown':
        focusAt(at + 1);
        break;
      case 'ArrowUp':
        focusAt(at < 0 ? -1 : at - 1);
        break;
      case 'Home':
        focusAt(0);
        break;
      case 'End':
        focusAt(-1);
        break;
      case 'Enter':
      case ' ':
        items[at]?.click();
        break;
      case 'Escape':
      case 'Tab':
        close();
        host.canvas.focus({ preventScroll: true });
        break;
      default:
        return;
    }
    e.preventDefault();
  }

  const onOutsidePress = (e: Event) => {
    if (!root?.contains(e.target as Node)) close();
  };

  function build(): HTMLDivElement {
    const menu = Object.assign(document.createElement('div'), { className: 'vimora-context-menu', tabIndex: -1, hidden: true });
    menu.setAttribute('data-vimora-context-menu', 'root');
    menu.setAttribute('role', 'menu');
    menu.setAttribute('aria-label', 'Wireframe');
    menu.addEventListener('keydown', onKey);
    menu.addEventListener('contextmenu', (e) => e.preventDefault());
    document.body.append(menu);
    return menu;
  }

  function render(menu: HTMLDivElement): void {
    const style = Object.assign(document.createElement('style'), { textContent: STYLE });
    menu.replaceChildren(
      style,
      ...entries(host).map((entry) => {
        if (entry === 'separator') {
          const line = document.createElement('div');
          line.setAttribute('data-vimora-context-menu', 'separator');
          line.setAttribute('role', 'separator');
          return line;
        }
        const button = Object.assign(document.createElement('button'), { type: 'button', disabled: entry.disabled ?? false, tabIndex: -1 });
        button.setAttribute('data-vimora-context-menu', 'item');
        button.setAttribute('role', 'menuitem');
        const label = Object.assign(document.createElement('span'), { textContent: entry.label });
        button.append(label);
        if (entry.hint) button.append(Object.assign(document.createElement('span'), { className: 'hint', textContent: entry.hint }));
        button.addEventListener('click', () => choose(entry));
        return button;
      }),
    );
  }

  function close(): void {
    if (!opened) return;
    opened = false;
    root!.hidden = true;
    document.removeEventListener('pointerdown', onOutsidePress, true);
    window.removeEventListener('blur', close);
    window.removeEventListener('resize', close);
    window.removeEventListener('scroll', close, true);
  }

  return {
    open(clientX, clientY) {
      close();
      root ??= build();
      render(root);
      root.hidden = false;
      opened = true;
      // Placed first, then measured and pulled back inside the viewport.
      root.style.left = `${clientX}px`;
      root.style.top = `${clientY}px`;
      const { width, height } = root.getBoundingClientRect();
      const left = Math.max(VIEWPORT_MARGIN, Math.min(clientX, window.innerWidth - VIEWPORT_MARGIN - width));
      const top = Math.max(VIEWPORT_MARGIN, Math.min(clientY, window.innerHeight - VIEWPORT_MARGIN - height));
      root.style.left = `${left}px`;
      root.style.top = `${top}px`;
      (enabledItems()[0] ?? root).focus({ preventScroll: true });
      document.addEventListener('pointerdown', onOutsidePress, true);
      window.addEventListener('blur', close);
      window.addEventListener('resize', close);
      window.addEventListener('scroll', close, true);
    },
    close,
    get isOpen() {
      return opened;
    },
    dispose() {
      close();
      root?.remove();
      root = undefined;
    },
  };
}
