// The `vimora-view` element: parses, lays out and draws one wireframe,
// read-only. Attribute changes made together lead to one drawing.
import { VimoraParseError } from './errors';
import { fetchSameOrigin, numberAttribute } from './elementSupport';
import { loadHandwriting } from './font';
import { initYoga } from './layout';
import type { VimoraDocument, VimoraPage } from './model';
import { describePage } from './render/describe';
import { canvasSize, DEFAULT_PADDING, DEFAULT_SIZE, pageNamed, prepareWireframe } from './render/prepare';
import { render } from './render/render';
import { TextMeasures } from './render/surface';

export const VIEW_TAG = 'vimora-view';

export interface VimoraRenderDetail {
  doc: VimoraDocument;
  page: VimoraPage | undefined;
}

/** Sent when the text does not parse; the canvas keeps its last picture. */
export interface VimoraErrorDetail {
  message: string;
  line?: number;
}

/** Shared by all views: they draw only once the handwriting face has loaded or failed, after which measures hold. */
const measures = new TextMeasures();

const OBSERVED = ['code', 'src', 'width', 'height', 'page', 'fit', 'padding', 'imports'] as const;

export class VimoraViewElement extends HTMLElement {
  static readonly observedAttributes = OBSERVED;

  readonly canvas: HTMLCanvasElement;
  private importsOverride: string | null | undefined;
  private lastDocument: VimoraDocument | undefined;
  private pending = false;
  /** Bumped by every pass, so a pass that waited is dropped once a newer one started. */
  private generation = 0;

  constructor() {
    super();
    const root = this.attachShadow({ mode: 'open' });
    const style = document.createElement('style');
    style.textContent = ':host { display: block; } canvas { display: block; }';
    this.canvas = document.createElement('canvas');
    this.canvas.width = DEFAULT_SIZE.width;
    this.canvas.height = DEFAULT_SIZE.height;
    Object.assign(this.canvas.style, { maxWidth: '100%', height: 'auto' });
    root.append(style, this.canvas);
  }

  /** The last document parsed. */
  get document(): VimoraDocument | undefined {
    return this.lastDocument;
  }

  get imports(): string | null {
    return this.importsOverride !== undefined ? this.importsOverride : this.getAttribute('imports');
  }

  set imports(value: string | null) {
    this.importsOverride = value;
    this.schedule();
  }

  setCode(text: string): void {
    this.setAttribute('code', text);
  }

  connectedCallback(): void {
    if (!this.hasAttribute('role')) this.setAttribute('role', 'img');
    if (!this.hasAttribute('aria-label')) this.setAttribute('aria-label', 'Wireframe');
    this.schedule();
  }

  attributeChangedCallback(): void {
    this.schedule();
  }

  private schedule(): void {
    if (this.pending || !this.isConnected) return;
    this.pending = true;
    queueMicrotask(() => {
      this.pending = false;
      void this.renderPass();
    });
  }

  private async source(): Promise<string> {
    const code = this.getAttribute('code');
    if (code !== null) return code;
    const src = this.getAttribute('src');
    if (src) return fetchSameOrigin(src);
    return this.textContent ?? '';
  }

  private async renderPass(): Promise<void> {
    const generation = ++this.generation;
    const text = await this.source();
    if (generation !== this.generation) return;
    let doc: VimoraDocument;
    try {
      doc = await prepareWireframe(text, this.imports);
    } catch (error) {
      if (!(error instanceof VimoraParseError)) throw error;
      if (generation !== this.generation) return;
      const detail: VimoraErrorDetail = { message: error.message, line: error.line };
      this.dispatchEvent(new CustomEvent('vimora-error', { bubbles: true, detail }));
      return;
    }
    await loadHandwriting();
    if (generation !== this.generation) return;
    this.lastDocument = doc;
    const wanted = this.getAttribute('page');
    const page = pageNamed(doc, wanted);
    const size = canvasSize(page, {
      width: numberAttribute(this.getAttribute('width'), DEFAULT_SIZE.width),
      height: numberAttribute(this.getAttribute('height'), DEFAULT_SIZE.height),
      fitContent: this.getAttribute('fit') === 'content',
      padding: numberAttribute(this.getAttribute('padding'), DEFAULT_PADDING),
    });
    render(this.canvas, doc, { ...size, page: page?.id, measures });
    // A block's text is often one unnamed page that its fence names.
    const named = wanted !== null && wanted !== '' && !/^\d+$/.test(wanted) && page?.id !== wanted;
    this.setAttribute('aria-label', describePage(page, named ? wanted : page?.name));
    const detail: VimoraRenderDetail = { doc, page };
    this.dispatchEvent(new CustomEvent('vimora-render', { bubbles: true, detail }));
  }
}

/** Registers the element once; later calls do nothing. */
export function defineVimoraView(): void {
  if (!customElements.get(VIEW_TAG)) customElements.define(VIEW_TAG, VimoraViewElement);
}

// Both elements wait for the engine and the font before their first drawing; start loading them with this module.
void initYoga();
void loadHandwriting();

