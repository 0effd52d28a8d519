// The frame every wireframe panel sits in: docked into a host container, or
// floating over the page (dragged by its header, closed by its × button).
import { applyPanelTheme } from './theme';

export interface PanelFrameOptions {
  title: string;
  x?: number;
  y?: number;
  width?: number;
  height?: number;
  onClose?: () => void;
  mount?: HTMLElement | null;
  dock?: boolean;
  theme?: string | null;
}

export interface PanelFrame {
  el: HTMLDivElement;
  header: HTMLDivElement;
  body: HTMLDivElement;
  show(): void;
  hide(): void;
  isVisible(): boolean;
  /** Places a floating panel, kept inside the viewport. */
  moveTo(x: number, y: number): void;
  setTheme(theme: string | null | undefined): void;
  dispose(): void;
}

/** How far inside the viewport a dragged panel stays. */
export const DRAG_MARGIN = 4;

const STYLE_ID = 'vimora-panel-style';

// One sheet for every panel; colours come from the root's variables.
const STYLE = `
[data-vimora-panel="root"] { box-sizing: border-box; display: flex; flex-direction: column; overflow: hidden;
  background: var(--vimora-panel-bg, #ffffff); color: var(--vimora-panel-fg, #222222);
  font: 13px system-ui, -apple-system, sans-serif; user-select: none; -webkit-user-select: none; }
[data-vimora-panel="root"] *, [data-vimora-panel="root"] *::before, [data-vimora-panel="root"] *::after { box-sizing: border-box; }
[data-vimora-panel="root"][hidden] { display: none; }
[data-vimora-panel="root"]:not([data-vimora-panel-mode="dock"]) { position: fixed; z-index: 2147482000; max-height: 80vh;
  border: 1px solid var(--vimora-panel-border, #e4e4e7); border-radius: 8px; box-shadow: 0 8px 30px rgba(0,0,0,0.18); }
[data-vimora-panel="root"][data-vimora-panel-mode="dock"] { position: relative; flex: 1 1 auto; height: 100%; max-height: 100%; }
[data-vimora-panel="header"] { display: flex; align-items: center; gap: 6px; flex: none; padding: 8px 10px;
  border-bottom: 1px solid var(--vimora-panel-border, #e4e4e7); background: var(--vimora-panel-secondary-bg, #fafafa);
  color: var(--vimora-panel-muted, #71717a); font-size: 12px; font-weight: 700; text-transform: uppercase; letter-spacing: 0.04em; }
[data-vimora-panel="root"]:not([data-vimora-panel-mode="dock"]) > [data-vimora-panel="header"] { cursor: grab; touch-action: none; }
[data-vimora-panel="grip"] { letter-spacing: -3px; padding-right: 3px; }
[data-vimora-panel="title"] { flex: 1; margin: 0; font: inherit; white-space: pre; overflow: hidden; text-overflow: ellipsis; }
[data-vimora-panel="close"] { flex: none; width: 22px; height: 22px; padding: 0; border: 0; border-radius: 4px; cursor: pointer;
  background: transparent; color: inherit; font: 16px/22px system-ui, sans-serif; }
[data-vimora-panel="close"]:hover { background: var(--vimora-panel-hover-bg, #f4f4f5); }
[data-vimora-panel="body"] { flex: 1 1 auto; min-height: 0; overflow-y: auto; overscroll-behavior: contain; padding-bottom: 8px; }
[data-vimora-panel="root"] :focus-visible { outline: 2px solid var(--vimora-panel-accent, #4a90d9); outline-offset: 1px; }
[data-vimora-panel="root"] input, [data-vimora-panel="root"] select, [data-vimora-panel="root"] textarea { user-select: text; -webkit-user-select: text;
  font: inherit; color: inherit; background: var(--vimora-panel-input-bg, #ffffff); border: 1px solid var(--vimora-panel-input-border, #d4d4d8);
  border-radius: 4px; padding: 4px 6px; min-width: 0; }
[data-vimora-panel="root"] input[type="checkbox"] { justify-self: start; width: 16px; height: 16px; padding: 0; accent-color: var(--vimora-panel-accent, #4a90d9); }
[data-vimora-panel="root"] input[type="color"] { width: 36px; height: 24px; padding: 1px; }
[data-vimora-panel="root"] .vimora-button { padding: 3px 9px; border-radius: 4px; cursor: pointer; font: inherit; font-size: 12px; color: inherit;
  background: var(--vimora-panel-secondary-bg, #fafafa); border: 1px solid var(--vimora-panel-border, #e4e4e7); }
[data-vimora-panel="root"] .vimora-button:not(:disabled):hover { background: var(--vimora-panel-hover-bg, #f4f4f5); }
[data-vimora-panel="root"] .vimora-button:disabled { cursor: default; color: var(--vimora-panel-muted, #71717a); opacity: 0.75; }
[data-vimora-panel="root"] .vimora-muted { color: var(--vimora-panel-muted, #71717a); }
[data-vimora-panel="root"] .vimora-mono { font-family: ui-monospace, SFMono-Regular, Menlo, monospace; }
[data-vimora-panel="root"] .vimora-heading { margin: 0 0 6px; color: var(--vimora-panel-muted, #71717a); font-size: 10.5px; font-weight: 600;
  text-transform: uppercase; letter-spacing: 0.06em; }
`;

function installStyle(): void {
  if (document.getElementById(STYLE_ID)) return;
  const style = Object.assign(document.createElement('style'), { id: STYLE_ID, textContent: STYLE });
  document.head.append(style);
}

let frames = 0;

export function createPanelFrame(options: PanelFrameOptions): PanelFrame {
  installStyle();
  const dock = options.dock ?? false;
  const width = options.width ?? 280;
  const el = document.createElement('div');
  el.setAttribute('data-vimora-panel', 'root');
  const titleId = `vimora-panel-title-${++frames}`;
  // A named region: a landmark the user can jump to, and its contents are inside one.
  el.setAttribute('role', 'region');
  el.setAttribute('aria-labelledby', titleId);
  if (dock) {
    el.setAttribute('data-vimora-panel-mode', 'dock');
    el.style.width = options.width !== undefined ? `${width}px` : '100%';
    if (options.height !== undefined) el.style.maxHeight = `${options.height}px`;
  } else {
    el.style.width = `${width}px`;
    if (options.height !== undefined) el.style.maxHeight = `${options.height}px`;
  }
  applyPanelTheme(el, options.theme);

  const header = document.createElement('div');
  header.setAttribute('data-vimora-panel', 'header');
  const title = Object.assign(document.createElement('h2'), { id: titleId, textContent: options.title });
  title.setAttribute('data-vimora-panel', 'title');
  if (dock) header.append(title);
  else {
    const grip = Object.assign(document.createElement('span'), { textContent: '⋮⋮' });
    grip.setAttribute('data-vimora-panel', 'grip');
    grip.setAttribute('aria-hidden', 'true');
    header.append(grip, title);
    if (options.onClose) {
      const close = Object.assign(document.createElement('button'), { type: 'button', textContent: '×', title: 'Close' });
      close.setAttribute('data-vimora-panel', 'close');
      close.setAttribute('aria-label', `Close ${options.title.replace(/\s+\(.*\)$/, '')}`);
      close.addEventListener('click', () => options.onClose?.());
      header.append(close);
    }
  }
  const body = document.createElement('div');
  body.setAttribute('data-vimora-panel', 'body');
  el.append(header, body);
  (options.mount ?? document.body).append(el);

  let position = { x: options.x ?? 16, y: options.y ?? 16 };
  const clamp = (x: number, y: number) => {
    const { width: w, height: h } = el.getBoundingClientRect();
    return {
      x: Math.max(DRAG_MARGIN, Math.min(x, window.innerWidth - w - DRAG_MARGIN)),
      y: Math.max(DRAG_MARGIN, Math.min(y, window.innerHeight - h - DRAG_MARGIN)),
    };
  };
  const place = ({ x, y }: { x: number; y: number }) => {
    position = { x, y };
    el.style.left = `${x}px`;
    el.style.top = `${y}px`;
  };
  const reclamp = () => {
    if (!el.hidden) place(clamp(position.x, position.y));
  };

  const cleanups: (() => void)[] = [];
  if (!dock) {
    place(position);
    window.addEventListener('resize', reclamp);
    cleanups.push(() => window.removeEventListener('resize', reclamp));
    header.addEventListener('pointerdown', (e) => {
      const target = e.target as Element;
      if (e.button !== 0 || target.closest('[data-vimora-panel="close"]')) return;
      e.preventDefault();
      const from = { ...position };
      try {
        header.setPointerCapture(e.pointerId);
      } catch {
        // A synthetic pointer cannot be captured; the drag still follows it.
      }
      const move = (m: PointerEvent) => place(clamp(from.x + m.clientX - e.clientX, from.y + m.clientY - e.clientY));
      const end = () => {
        header.removeEventListener('pointermove', move);
        header.removeEventListener('pointerup', end);
        header.removeEventListener('pointercancel', end);
      };
      header.addEventListener('pointermove', move);
      header.addEventListener('pointerup', end);
      header.addEventListener('pointercancel', end);
    });
  }

  return {
    el,
    header,
    body,
    show() {
      el.hidden = false;
      reclamp();
    },
    hide() {
      el.hidden = true;
    },
    isVisible: () => !el.hidden,
    moveTo(x, y) {
      if (!dock) place(el.hidden ? { x, y } : clamp(x, y));
    },
    setTheme(theme) {
      applyPanelTheme(el, theme);
    },
    dispose() {
      for (const cleanup of cleanups.splice(0)) cleanup();
      el.remove();
    },
  };
}
