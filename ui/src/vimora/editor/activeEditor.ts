// The wireframe editor the user last pointed at or focused. Panels and the
// workspace's side rail follow it.

/** An editor element, as the registry sees it. */
export type ActiveEditor = HTMLElement;

let active: ActiveEditor | null = null;
const listeners = new Set<(editor: ActiveEditor | null) => void>();

export const activeEditor = (): ActiveEditor | null => active;

export function setActiveEditor(editor: ActiveEditor | null): void {
  if (editor === active) return;
  active = editor;
  for (const listener of [...listeners]) listener(editor);
}

/** Calls `listener` on every change; returns the unsubscribe. */
export function onActiveEditor(listener: (editor: ActiveEditor | null) => void): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}
