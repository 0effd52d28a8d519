// A DOM for Node (jsdom) with the globals the editor and the converters use.
import { JSDOM } from 'jsdom';

/** Gives Node the DOM globals the editor and the converters use. */
export function installDom(): void {
  setGlobals(new JSDOM('<!doctype html><html><body></body></html>').window as unknown as Record<string, unknown>);
}

function setGlobals(window: Record<string, unknown>): void {
  const g = globalThis as Record<string, unknown>;
  for (const key of ['window', 'document', 'navigator', 'Node', 'Element', 'HTMLElement', 'DocumentFragment', 'MutationObserver', 'getComputedStyle', 'DOMParser']) {
    if (!(key in g) || key === 'navigator') Object.defineProperty(g, key, { value: window[key], configurable: true, writable: true });
  }
  if (!('requestAnimationFrame' in g)) g.requestAnimationFrame = (f: () => void) => setTimeout(f, 0);
  if (!('cancelAnimationFrame' in g)) g.cancelAnimationFrame = (id: number) => clearTimeout(id);
}
