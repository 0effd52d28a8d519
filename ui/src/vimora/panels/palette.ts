// The palette: every element type by category, searchable, to click into the
// middle of the editor or drag onto a point of it. Floating palettes open
// with Ctrl+K (⌘K) and tell a first-time user so.
import { PALETTE, type ElementType } from '../catalogue';
import { activeEditor, onActiveEditor } from '../editor/activeEditor';
import { isApplePlatform } from '../editor/contextMenu';
import type { VimoraEditElement } from '../editor/element';
import { ELEMENT_TYPE_MIME } from '../editor/interaction';
import { h, numberOr, PANEL_ATTRIBUTES, PanelElement, resolveTarget } from './panelElement';

export const PALETTE_TAG = 'vimora-palette';
export const TIP_DISMISSED_KEY = 'vimora:palette-toast-dismissed';
export const TIP_RETRY_MS = 80;
export const TIP_SHOWN_MS = 4000;
export const TIP_FADE_MS = 220;
const FLOATING_WIDTH = 520;
const EDGE = 8;

const TYPE_COUNT = PALETTE.reduce((n, c) => n + c.entries.length, 0);

const STYLE = `
[data-vimora-panel="search-row"] { position: sticky; top: 0; z-index: 1; padding: 10px; background: var(--vimora-panel-bg, #ffffff);
  border-bottom: 1px solid var(--vimora-panel-border, #e4e4e7); }
[data-vimora-panel="search"] { display: block; width: 100%; }
[data-vimora-panel="list"] { padding: 8px 10px 0; }
[data-vimora-panel="category"] { margin: 8px 0 4px; }
[data-vimora-panel="grid"] { display: grid; grid-template-columns: repeat(auto-fill, minmax(130px, 1fr)); gap: 2px 6px; }
[data-vimora-panel="item"] { display: block; width: 100%; padding: 4px 6px; border: 0; border-radius: 4px; text-align: left; cursor: grab;
  background: transparent; color: inherit; font: 12.5px ui-monospace, SFMono-Regular, Menlo, monospace; }
[data-vimora-panel="item"]:hover, [data-vimora-panel="item"]:focus-visible { background: var(--vimora-panel-hover-bg, #f4f4f5); }
[data-vimora-panel="toast"] { position: fixed; top: 20px; left: 50%; transform: translateX(-50%); z-index: 2147482500;
  padding: 8px 16px; border-radius: 999px; background: rgba(30, 30, 46, 0.95); color: #ffffff; font: 13px system-ui, sans-serif;
  cursor: pointer; opacity: 0; transition: opacity 200ms ease; }
[data-vimora-panel="toast"][data-shown] { opacity: 1; }
`;

const STYLE_ID = 'vimora-palette-style';

/** The types whose name contains the query (lower-cased and trimmed); all of them, by category, for an empty query. */
export function matchingTypes(query: string): { category?: string; types: ElementType[] }[] {
  const q = query.trim().toLowerCase();
  if (q === '') return PALETTE.map((c) => ({ category: c.name, types: c.entries.map((e) => e.type) }));
  const types = PALETTE.flatMap((c) => c.entries.map((e) => e.type)).filter((t) => t.includes(q));
  return types.length > 0 ? [{ types }] : [];
}

const isTextEntry = (el: Element | null): boolean => {
  if (!(el instanceof HTMLElement)) return false;
  if (el.isContentEditable || el instanceof HTMLTextAreaElement || el instanceof HTMLSelectElement) return true;
  return el instanceof HTMLInputElement && !['checkbox', 'radio', 'button', 'submit', 'reset', 'color', 'range', 'file'].includes(el.type);
};

const tipStorage = (): Storage | undefined => {
  try {
    return sessionStorage;
  } catch {
    return undefined;
  }
};

export class VimoraPaletteElement extends PanelElement {
  static readonly observedAttributes = [...PANEL_ATTRIBUTES, 'top-padding'];

  protected readonly panelTitle = 'Add element  (⌘K)';
  private search: HTMLInputElement | undefined;
  private list: HTMLDivElement | undefined;
  private tip: HTMLDivElement | undefined;
  private tipTimer: ReturnType<typeof setTimeout> | undefined;

  /** The editor this palette adds to, found afresh each time. */
  get target(): VimoraEditElement | null {
    return resolveTarget(this);
  }

  protected frameGeometry() {
    return { x: numberOr(this.getAttribute('x'), 16), y: numberOr(this.getAttribute('y'), 16), width: FLOATING_WIDTH };
  }

  protected setup(): void {
    const frame = this.frame!;
    if (!document.getElementById(STYLE_ID)) document.head.append(h('style', { id: STYLE_ID, textContent: STYLE }));
    this.search = h('input', {
      type: 'search', placeholder: `Search ${TYPE_COUNT} elements…`, spellcheck: false,
      attrs: { 'data-vimora-panel': 'search', 'aria-label': 'Search element types', 'aria-controls': '' },
    });
    this.list = h('div', { attrs: { 'data-vimora-panel': 'list' } });
    this.list.id = `${frame.el.getAttribute('aria-labelledby')}-list`;
    this.search.setAttribute('aria-controls', this.list.id);
    frame.body.append(h('div', { attrs: { 'data-vimora-panel': 'search-row' } }, this.search), this.list);
    this.search.addEventListener('input', () => this.renderList());
    this.search.addEventListener('keydown', (e) => this.onSearchKey(e));
    this.list.addEventListener('keydown', (e) => this.onListKey(e));
    this.renderList();

    if (this.docked) frame.show();
    else if (this.hasAttribute('open')) this.openChanged(true);
    else frame.hide();

    const onKey = (e: KeyboardEvent) => this.onWindowKey(e);
    window.addEventListener('keydown', onKey);
    this.cleanups.push(() => window.removeEventListener('keydown', onKey));
    if (!this.docked) {
      this.cleanups.push(
        onActiveEditor((editor) => {
          if (editor && editor !== this.target && this.hasAttribute('open')) this.removeAttribute('open');
        }),
      );
      this.watchForFirstFocus();
    }
    this.cleanups.push(() => this.removeTip());
  }

  protected openChanged(open: boolean): void {
    const frame = this.frame!;
    if (this.docked) return;
    if (!open) {
      frame.hide();
      return;
    }
    this.place();
    frame.show();
    this.search?.focus({ preventScroll: true });
    this.search?.select();
  }

  /** Adds `type` centred on a page point of the target editor and selects it. */
  insertAt(type: string, x: number, y: number): string | undefined {
    return this.target?.insertElementType(type, x, y);
  }

  private place(): void {
    const frame = this.frame!;
    if (this.hasAttribute('x') || this.hasAttribute('y')) {
      const { x, y } = this.frameGeometry();
      frame.moveTo(x, y);
      return;
    }
    const top = numberOr(this.getAttribute('top-padding'), 32);
    const rect = this.target?.getBoundingClientRect();
    const width = Math.min(FLOATING_WIDTH, window.innerWidth);
    const x = rect && rect.width > 0 ? rect.left + rect.width / 2 - width / 2 : window.innerWidth / 2 - width / 2;
    const y = (rect && rect.width > 0 ? rect.top : 0) + top;
    frame.moveTo(
      Math.max(EDGE, Math.min(x, window.innerWidth - width - EDGE)),
      Math.max(EDGE, Math.min(y, window.innerHeight - 60)),
    );
  }

  private renderList(): void {
    const list = this.list!;
    const query = this.search!.value;
    const groups = matchingTypes(query);
    if (groups.length === 0) {
      list.replaceChildren(h('p', { className: 'vimora-muted', textContent: `No matches for "${query.trim().toLowerCase()}".` }));
      return;
    }
    let first = true;
    list.replaceChildren(
      ...groups.flatMap(({ category, types }) => {
        const grid = h('div', { attrs: { 'data-vimora-panel': 'grid', role: 'group', 'aria-label': category ?? 'Matches' } });
        for (const type of types) {
          const item = h('button', {
            type: 'button', textContent: type, draggable: true, tabIndex: first ? 0 : -1,
            attrs: { 'data-vimora-panel': 'item', 'data-element-type': type, 'aria-label': `Add ${type}` },
          });
          first = false;
          item.addEventListener('click', () => this.insertInMiddle(type));
          item.addEventListener('dragstart', (e) => {
            e.dataTransfer?.setData(ELEMENT_TYPE_MIME, type);
            e.dataTransfer?.setData('text/plain', type);
            if (e.dataTransfer) e.dataTransfer.effectAllowed = 'copy';
          });
          grid.append(item);
        }
        return category
          ? [h('h3', { className: 'vimora-heading', textContent: category, attrs: { 'data-vimora-panel': 'category' } }), grid]
          : [grid];
      }),
    );
  }

  private items(): HTMLButtonElement[] {
    return [...(this.list?.querySelectorAll<HTMLButtonElement>('[data-vimora-panel="item"]') ?? [])];
  }

  private insertInMiddle(type: string): void {
    const target = this.target;
    if (!target) return;
    const zoom = target.getZoom();
    target.insertElementType(type, target.canvas.width / 2 / zoom, target.canvas.height / 2 / zoom);
    this.search?.focus({ preventScroll: true });
  }

  private onSearchKey(e: KeyboardEvent): void {
    if (e.key === 'Escape') {
      // Inside a page's wireframe block, Escape closes the whole editor before this sees it.
      e.preventDefault();
      if (this.search!.value !== '') {
        this.search!.value = '';
        this.renderList();
      } else if (!this.docked) this.removeAttribute('open');
    } else if (e.key === 'ArrowDown') {
      e.preventDefault();
      this.items()[0]?.focus();
    } else if (e.key === 'Enter' && this.search!.value.trim() !== '') {
      e.preventDefault();
      const first = this.items()[0]?.getAttribute('data-element-type');
      if (first) this.insertInMiddle(first);
    }
  }

  /** Arrows, Home and End walk the items; one of them is in the tab order at a time. */
  private onListKey(e: KeyboardEvent): void {
    const items = this.items();
    const at = items.indexOf(e.target as HTMLButtonElement);
    if (at < 0) return;
    const next = { ArrowRight: at + 1, ArrowDown: at + 1, ArrowLeft: at - 1, ArrowUp: at - 1, Home: 0, End: items.length - 1 }[e.key];
    if (next === undefined) return;
    e.preventDefault();
    if (next < 0 && (e.key === 'ArrowUp' || e.key === 'ArrowLeft')) {
      this.search?.focus();
      return;
    }
    const to = items[Math.min(items.length - 1, Math.max(0, next))]!;
    items[at]!.tabIndex = -1;
    to.tabIndex = 0;
    to.focus();
  }

  private onWindowKey(e: KeyboardEvent): void {
    if (!(e.ctrlKey || e.metaKey) || e.altKey || e.key.toLowerCase() !== 'k' || this.docked) return;
    const target = this.target;
    const active = activeEditor();
    if (active && active !== target) return;
    const focused = document.activeElement;
    const inPanel = !!focused && (this.frame!.el.contains(focused) || (target?.contains(focused) ?? false) || focused === target);
    if (isTextEntry(focused) && !inPanel) return;
    e.preventDefault();
    this.dismissTip();
    this.toggleAttribute('open');
  }

  private watchForFirstFocus(): void {
    let timer: ReturnType<typeof setTimeout> | undefined;
    let watched: VimoraEditElement | undefined;
    const onFocus = () => {
      if (!this.hasAttribute('open') && tipStorage()?.getItem(TIP_DISMISSED_KEY) !== '1') this.showTip();
      stop();
    };
    const stop = () => {
      clearTimeout(timer);
      watched?.removeEventListener('focusin', onFocus);
      watched = undefined;
    };
    const attempt = () => {
      const target = this.target;
      if (!target) {
        timer = setTimeout(attempt, TIP_RETRY_MS);
        return;
      }
      watched = target;
      target.addEventListener('focusin', onFocus);
    };
    if (tipStorage()?.getItem(TIP_DISMISSED_KEY) !== '1') attempt();
    this.cleanups.push(stop);
  }

  private showTip(): void {
    if (this.tip) return;
    const keys = isApplePlatform() ? '⌘ K' : 'Ctrl K';
    const tip = h('div', { textContent: `Press ${keys} to add elements`, attrs: { 'data-vimora-panel': 'toast', role: 'status' } });
    tip.addEventListener('click', () => this.dismissTip());
    document.body.append(tip);
    this.tip = tip;
    requestAnimationFrame(() => tip.setAttribute('data-shown', ''));
    this.tipTimer = setTimeout(() => this.dismissTip(), TIP_SHOWN_MS);
  }

  private dismissTip(): void {
    const tip = this.tip;
    if (!tip) return;
    this.tip = undefined;
    clearTimeout(this.tipTimer);
    tip.removeAttribute('data-shown');
    setTimeout(() => tip.remove(), TIP_FADE_MS);
    tipStorage()?.setItem(TIP_DISMISSED_KEY, '1');
  }

  private removeTip(): void {
    clearTimeout(this.tipTimer);
    this.tip?.remove();
    this.tip = undefined;
  }
}
