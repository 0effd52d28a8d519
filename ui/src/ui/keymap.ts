// The window's one keyboard map. Views register scopes of bindings in a layer;
// a key goes to the highest layer first, and within a layer to the newest
// scope. Modal layers hold the keyboard: nothing below them sees a key.
import { useEffect } from 'react';
import { useLatest } from './useLatest';

/** Lowest to highest precedence. */
export const LAYERS = ['window', 'view', 'editor', 'modal', 'alert'] as const;
export type Layer = (typeof LAYERS)[number];
const EXCLUSIVE: ReadonlySet<Layer> = new Set(['modal', 'alert']);

/** Returns false when it did not handle the key after all (it then goes on down). */
export type KeyHandler = (e: KeyboardEvent) => boolean | void;
/** Keyed by combination: "Escape", "Shift-Tab", "Mod-s", "Mod-Shift-z". */
export type Bindings = Readonly<Record<string, KeyHandler>>;

interface Scope {
  layer: Layer;
  order: number;
  bindings: () => Bindings;
}

/**
 * The key's name. WebKitGTK reports some real keys (Shift+Tab among them)
 * with `key` "Unidentified", so the physical code stands in for it then.
 */
export function keyName(e: Pick<KeyboardEvent, 'key' | 'code'>): string {
  if (e.key && e.key !== 'Unidentified' && e.key !== 'Dead') return e.key.length === 1 ? e.key.toLowerCase() : e.key;
  const letter = /^Key([A-Z])$/.exec(e.code);
  if (letter) return letter[1]!.toLowerCase();
  const digit = /^Digit(\d)$/.exec(e.code);
  return digit ? digit[1]! : e.code;
}

/** "Mod-Alt-Shift-name", modifiers in that order; Mod is Ctrl (or Meta). */
export function keyCombo(e: KeyboardEvent): string {
  let combo = '';
  if (e.ctrlKey || e.metaKey) combo += 'Mod-';
  if (e.altKey) combo += 'Alt-';
  if (e.shiftKey) combo += 'Shift-';
  return combo + keyName(e);
}

export interface Keymap {
  /** Adds a scope; `bindings` is read at key time. Returns the function that removes it. */
  push(layer: Layer, bindings: () => Bindings): () => void;
  /**
   * Runs the binding for `e`, if any; returns whether one handled it. While a
   * modal layer is open the keymap hears keys first (the capture phase) and
   * nothing below it sees them; otherwise focused controls (an editor's own
   * keys) come first and the keymap takes what they leave (the bubble phase).
   */
  handle(e: KeyboardEvent, phase: 'capture' | 'bubble'): boolean;
}

export function createKeymap(): Keymap {
  let scopes: Scope[] = [];
  let order = 0;
  const rank = (s: Scope) => LAYERS.indexOf(s.layer);
  return {
    push(layer, bindings) {
      const scope = { layer, order: ++order, bindings };
      scopes = [...scopes, scope].sort((a, b) => rank(b) - rank(a) || b.order - a.order);
      return () => {
        scopes = scopes.filter((s) => s !== scope);
      };
    },
    handle(e, phase) {
      const modal = scopes[0] !== undefined && EXCLUSIVE.has(scopes[0].layer);
      if (modal !== (phase === 'capture') || e.defaultPrevented) return false;
      const combo = keyCombo(e);
      // Under a modal layer, only the scopes of that layer hear keys.
      const floor = modal ? scopes[0]!.layer : undefined;
      for (const scope of scopes) {
        if (floor !== undefined && scope.layer !== floor) return false;
        const run = scope.bindings()[combo];
        if (run && run(e) !== false) {
          e.preventDefault();
          e.stopPropagation();
          return true;
        }
      }
      return false;
    },
  };
}

/** The document's keymap, listening on the window. */
export const keymap = createKeymap();
window.addEventListener('keydown', (e) => keymap.handle(e, 'capture'), true);
window.addEventListener('keydown', (e) => keymap.handle(e, 'bubble'));

/** Registers `bindings` in `layer` while mounted and `active`; they may change on every render. */
export function useKeys(layer: Layer, bindings: Bindings, active = true): void {
  const latest = useLatest(bindings);
  useEffect(() => (active ? keymap.push(layer, () => latest.current) : undefined), [layer, active, latest]);
}
