// What the three panel elements share: their frame, built on connection and
// removed on disconnection, the attributes every panel reads, and finding
// the editor a panel works on.
import { activeEditor } from '../editor/activeEditor';
import { EDIT_TAG, type VimoraEditElement } from '../editor/element';
import { createPanelFrame, type PanelFrame } from './frame';

export const PANEL_ATTRIBUTES = ['for', 'x', 'y', 'open', 'mount', 'dock', 'theme'] as const;

/** How often a panel looks again for an editor that is not there yet. */
export const BIND_RETRY_MS = 60;

const isEditor = (el: Element | null | undefined): el is VimoraEditElement =>
  el instanceof HTMLElement && el.localName === EDIT_TAG && (el as Partial<VimoraEditElement>).editor !== undefined;

/**
 * The editor a panel works on: the one its `for` names, else the editor it
 * sits in, else (when asked) the active editor, else the first in the document.
 */
export function resolveTarget(panel: Element, { useActive = false }: { useActive?: boolean } = {}): VimoraEditElement | null {
  const id = panel.getAttribute('for');
  const named = id ? document.getElementById(id) : null;
  if (isEditor(named)) return named;
  const around = panel.closest(EDIT_TAG);
  if (isEditor(around)) return around;
  const active = useActive ? activeEditor() : null;
  if (isEditor(active)) return active;
  const first = document.querySelector(EDIT_TAG);
  return isEditor(first) ? first : null;
}

export const numberOr = (value: string | null, fallback: number): number => {
  const n = value === null || value.trim() === '' ? NaN : Number(value);
  return Number.isFinite(n) ? n : fallback;
};

export abstract class PanelElement extends HTMLElement {
  protected frame: PanelFrame | undefined;
  /** Undone when the element leaves the document. */
  protected readonly cleanups: (() => void)[] = [];

  protected abstract readonly panelTitle: string;
  /** The floating frame's place and width. */
  protected abstract frameGeometry(): { x: number; y: number; width: number };
  /** Fills the frame and starts listening; called once the frame exists. */
  protected abstract setup(): void;
  /** The `open` attribute was added or removed. */
  protected abstract openChanged(open: boolean): void;
  /** The `for` attribute changed. */
  protected targetChanged(): void {}

  get docked(): boolean {
    return this.hasAttribute('dock');
  }

  connectedCallback(): void {
    // The element only anchors the panel, which lives in its mount or the body.
    this.style.display = 'none';
    const mountId = this.getAttribute('mount');
    const { x, y, width } = this.frameGeometry();
    this.frame = createPanelFrame({
      title: this.panelTitle,
      x,
      y,
      width: this.docked ? undefined : width,
      dock: this.docked,
      mount: mountId ? document.getElementById(mountId) : null,
      theme: this.getAttribute('theme'),
      onClose: () => this.removeAttribute('open'),
    });
    this.setup();
  }

  disconnectedCallback(): void {
    for (const cleanup of this.cleanups.splice(0)) cleanup();
    this.frame?.dispose();
    this.frame = undefined;
  }

  attributeChangedCallback(name: string, old: string | null, value: string | null): void {
    if (!this.frame || old === value) return;
    switch (name) {
      case 'theme':
        this.frame.setTheme(value);
        break;
      case 'x':
      case 'y': {
        const { x, y } = this.frameGeometry();
        this.frame.moveTo(x, y);
        break;
      }
      case 'open':
        if ((old === null) !== (value === null)) this.openChanged(value !== null);
        break;
      case 'for':
        this.targetChanged();
        break;
    }
  }

  /** Calls `bound` with the target once it exists, looking again every 60 ms; returns the stop. */
  protected bindWhenReady(resolve: () => VimoraEditElement | null, bound: (editor: VimoraEditElement) => void): () => void {
    let timer: ReturnType<typeof setTimeout> | undefined;
    const attempt = () => {
      timer = undefined;
      const editor = resolve();
      if (editor) bound(editor);
      else timer = setTimeout(attempt, BIND_RETRY_MS);
    };
    attempt();
    return () => clearTimeout(timer);
  }
}

/** Small DOM builder for the panels' contents. */
export function h<K extends keyof HTMLElementTagNameMap>(
  tag: K,
  props: Partial<Omit<HTMLElementTagNameMap[K], 'style'>> & { attrs?: Record<string, string>; style?: Partial<CSSStyleDeclaration> } = {},
  ...children: (Node | string)[]
): HTMLElementTagNameMap[K] {
  const { attrs, style, ...rest } = props;
  const node = Object.assign(document.createElement(tag), rest);
  for (const [name, value] of Object.entries(attrs ?? {})) node.setAttribute(name, value);
  if (style) Object.assign(node.style, style);
  node.append(...children);
  return node;
}

export const panelButton = (text: string, onClick: () => void, props: Partial<HTMLButtonElement> = {}): HTMLButtonElement => {
  const button = h('button', { type: 'button', className: 'vimora-button', textContent: text, ...props });
  button.addEventListener('click', onClick);
  return button;
};
