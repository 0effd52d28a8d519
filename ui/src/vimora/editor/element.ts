// The `vimora-edit` element: a wireframe editor on a canvas around a
// controller. Controller events come out as DOM events; repaints asked for
// in one task are drawn once.
import { paletteDefaults } from '../catalogue';
import { fetchSameOrigin, numberAttribute } from '../elementSupport';
import { loadHandwriting } from '../font';
import { initYoga } from '../layout';
import type { VimoraDocument } from '../model';
import { contentBounds, flatten } from '../render/flatten';
import { DEFAULT_PADDING, DEFAULT_SIZE } from '../render/prepare';
import { activeEditor, setActiveEditor } from './activeEditor';
import { installContextMenu } from './contextMenu';
import { VimoraEditorController } from './controller';
import { installInlineEdit } from './inlineEdit';
import { installInteraction } from './interaction';

export const EDIT_TAG = 'vimora-edit';

const OBSERVED = ['code', 'src', 'width', 'height', 'page', 'readonly', 'mode', 'fit', 'imports'] as const;

const STYLE = `
:host { display: block; position: relative; }
.host { position: relative; width: 100%; height: 100%; }
canvas { display: block; width: 100%; height: 100%; touch-action: none; outline: none; user-select: none; -webkit-user-select: none; }
.rubber { position: absolute; display: none; border: 1px dashed #6e9bd8; background: rgba(110,155,216,0.08); pointer-events: none; }
.error { position: absolute; left: 8px; right: 8px; top: 8px; padding: 8px 10px; border-radius: 6px; font: 13px system-ui, sans-serif;
  color: var(--vimora-panel-warning-fg, #854d0e); background: var(--vimora-panel-warning-bg, #fef3c7); border: 1px solid var(--vimora-panel-warning-border, #fde68a); }
.error[hidden] { display: none; }
`;

const size = (value: string | null, fallback: number) => Math.max(1, Math.round(numberAttribute(value, fallback)));

export class VimoraEditElement extends HTMLElement {
  static readonly observedAttributes = OBSERVED;

  readonly editor: VimoraEditorController;
  readonly canvas: HTMLCanvasElement;
  readonly host: HTMLDivElement;
  readonly rubberBand: HTMLDivElement;
  private readonly errorBox: HTMLDivElement;
  private connected = false;
  private repaintPending = false;
  /** Once the canvas has been laid out, its shown size is its backing size. */
  private sizedByLayout = false;
  private resizeObserver: ResizeObserver | undefined;
  private readonly cleanups: (() => void)[] = [];
  /** Run after each repaint, for what is drawn over the canvas (the rubber band). */
  readonly afterPaint = new Set<() => void>();

  constructor() {
    super();
    const root = this.attachShadow({ mode: 'open' });
    const style = document.createElement('style');
    style.textContent = STYLE;
    this.host = Object.assign(document.createElement('div'), { className: 'host' });
    this.host.setAttribute('part', 'host');
    this.canvas = document.createElement('canvas');
    this.canvas.setAttribute('part', 'canvas');
    this.canvas.tabIndex = 0;
    // Its own keys: screen readers pass them through instead of browsing with them.
    this.canvas.setAttribute('role', 'application');
    this.canvas.setAttribute('aria-label', 'Wireframe editor');
    this.canvas.width = DEFAULT_SIZE.width;
    this.canvas.height = DEFAULT_SIZE.height;
    this.rubberBand = Object.assign(document.createElement('div'), { className: 'rubber' });
    this.rubberBand.setAttribute('part', 'rubber-band');
    this.errorBox = Object.assign(document.createElement('div'), { className: 'error', hidden: true });
    this.errorBox.setAttribute('part', 'error');
    this.errorBox.setAttribute('role', 'alert');
    this.host.append(this.canvas, this.rubberBand, this.errorBox);
    root.append(style, this.host);

    this.editor = new VimoraEditorController({ code: '', readonly: this.hasAttribute('readonly'), imports: this.getAttribute('imports') ?? undefined });
    const forward = (type: string, detail: unknown, composed = false) =>
      this.dispatchEvent(new CustomEvent(type, { bubbles: true, composed, detail }));
    this.editor.on('select', (detail) => {
      forward('select', detail);
      this.scheduleRepaint();
    });
    this.editor.on('page', (detail) => {
      forward('page', detail);
      forward('componenteditmode', { name: this.editor.editingComponent ?? null }, true);
      this.scheduleRepaint();
    });
    this.editor.on('change', ({ code }) => {
      forward('change', { code });
      this.scheduleRepaint();
    });
    this.editor.on('error', () => this.scheduleRepaint());
  }

  get document(): VimoraDocument {
    return this.editor.doc;
  }

  get code(): string {
    return this.editor.code;
  }

  set code(text: string) {
    this.setAttribute('code', text);
  }

  get imports(): string | undefined {
    return this.editor.imports;
  }

  set imports(text: string | null | undefined) {
    this.editor.setImports(text);
    this.showParseError();
    this.scheduleRepaint();
  }

  /** How far the page is scaled to fit the canvas: 1 unless `fit="content"`. */
  getZoom(): number {
    if (this.getAttribute('fit') !== 'content') return 1;
    const bounds = contentBounds(flatten(this.editor.currentPage));
    if (!bounds) return 1;
    const padding = numberAttribute(this.getAttribute('padding'), DEFAULT_PADDING);
    return Math.min(1, this.canvas.width / Math.max(1, bounds.x + bounds.w + padding), this.canvas.height / Math.max(1, bounds.y + bounds.h + padding));
  }

  /** Adds an element of `type` at its palette size and label, centred on a page point, and selects it. */
  insertElementType(type: string, x: number, y: number): string | undefined {
    const { w, h, label } = paletteDefaults(type);
    const id = this.editor.addElement(type, Math.max(0, Math.round(x - w / 2)), Math.max(0, Math.round(y - h / 2)), { w, h, label });
    if (id !== undefined) this.editor.select([id]);
    return id;
  }

  async connectedCallback(): Promise<void> {
    this.connected = true;
    const activate = () => setActiveEditor(this);
    this.addEventListener('pointerdown', activate, true);
    this.addEventListener('focusin', activate, true);
    this.cleanups.push(() => {
      this.removeEventListener('pointerdown', activate, true);
      this.removeEventListener('focusin', activate, true);
    });
    await Promise.all([initYoga(), loadHandwriting()]);
    if (!this.connected) return;
    const text = await this.initialText();
    if (!this.connected) return;
    if (text !== this.editor.code) this.editor.setCode(text, { keepUnparsed: true });
    else this.editor.relayout();
    this.showParseError();
    this.sizeFromAttributes();
    const page = this.getAttribute('page');
    if (page !== null) this.editor.setPage(page);
    const labels = installInlineEdit(this);
    const menu = installContextMenu(this);
    this.cleanups.push(installInteraction(this, { labels, menu }), () => menu.dispose(), () => labels.dispose());
    this.observeSize();
    this.scheduleRepaint();
  }

  disconnectedCallback(): void {
    this.connected = false;
    for (const cleanup of this.cleanups.splice(0)) cleanup();
    this.resizeObserver?.disconnect();
    this.resizeObserver = undefined;
    if (activeEditor() === this) setActiveEditor(null);
  }

  attributeChangedCallback(name: (typeof OBSERVED)[number], _old: string | null, value: string | null): void {
    if (name === 'readonly') {
      this.editor.setReadonly(value !== null);
      this.scheduleRepaint();
    }
    // Imports set before connection must be in place when the text is read.
    if (name === 'imports') {
      this.editor.setImports(value);
      this.showParseError();
      this.scheduleRepaint();
    }
    if (!this.connected) return;
    switch (name) {
      case 'code':
        if (value !== null && value !== this.editor.code) this.editor.setCode(value, { keepUnparsed: true });
        this.showParseError();
        break;
      case 'src':
        if (!this.hasAttribute('code') && value) void this.reload(value);
        break;
      case 'width':
      case 'height':
        this.sizeFromAttributes();
        break;
      case 'page':
        if (value !== null) this.editor.setPage(value);
        break;
    }
    this.scheduleRepaint();
  }

  /** Repaints once at the end of the current task, however often asked. */
  scheduleRepaint(): void {
    if (this.repaintPending) return;
    this.repaintPending = true;
    queueMicrotask(() => {
      this.repaintPending = false;
      if (!this.isConnected) return;
      this.editor.render(this.canvas, this.canvas.width, this.canvas.height, { zoom: this.getZoom() });
      for (const paint of this.afterPaint) paint();
    });
  }

  /** Canvas backing pixels per CSS pixel of the element. */
  backingScale(): number {
    const shown = this.canvas.getBoundingClientRect().width;
    return shown > 0 ? this.canvas.width / shown : 1;
  }

  private async initialText(): Promise<string> {
    const code = this.getAttribute('code');
    if (code !== null) return code;
    const src = this.getAttribute('src');
    if (src) return fetchSameOrigin(src);
    return this.textContent ?? '';
  }

  private async reload(src: string): Promise<void> {
    const text = await fetchSameOrigin(src);
    if (!this.connected || this.hasAttribute('code')) return;
    this.editor.setCode(text, { keepUnparsed: true });
    this.showParseError();
    this.scheduleRepaint();
  }

  private sizeFromAttributes(): void {
    if (this.sizedByLayout) return;
    const width = size(this.getAttribute('width'), DEFAULT_SIZE.width);
    const height = size(this.getAttribute('height'), DEFAULT_SIZE.height);
    this.canvas.width = width;
    this.canvas.height = height;
    if (!this.style.minWidth) this.style.minWidth = `${width}px`;
    if (!this.style.minHeight) this.style.minHeight = `${height}px`;
  }

  private observeSize(): void {
    if (typeof ResizeObserver === 'undefined') return;
    this.resizeObserver = new ResizeObserver(([entry]) => {
      const box = entry?.contentRect;
      if (!box || box.width <= 0 || box.height <= 0) return;
      this.sizedByLayout = true;
      const [width, height] = [Math.round(box.width), Math.round(box.height)];
      if (this.canvas.width === width && this.canvas.height === height) return;
      this.canvas.width = width;
      this.canvas.height = height;
      this.scheduleRepaint();
    });
    this.resizeObserver.observe(this.canvas);
  }

  /** Text that does not parse is shown read-only with the reason, never replaced by an empty picture. */
  private showParseError(): void {
    const error = this.editor.parseError;
    this.errorBox.hidden = !error;
    this.errorBox.textContent = error
      ? `This wireframe does not parse: ${error.message}${error.line === undefined ? '' : ` (line ${error.line})`}. Correct it in the Markdown source; until then it cannot be edited here.`
      : '';
  }
}

/** Registers the element once; later calls do nothing. */
export function defineVimoraEdit(): void {
  if (!customElements.get(EDIT_TAG)) customElements.define(EDIT_TAG, VimoraEditElement);
}
