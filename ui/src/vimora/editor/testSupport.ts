// For the editor's tests: a mounted `vimora-edit` and the events a user
// makes on its canvas. happy-dom lays nothing out, so client coordinates
// are document coordinates.
import { expect, vi } from 'vitest';
import type { VimoraEditorController } from './controller';
import { defineVimoraEdit, type VimoraEditElement } from './element';

defineVimoraEdit();

/** An editor in the document, its text loaded and its interaction installed. */
export async function mount(attributes: Record<string, string>): Promise<VimoraEditElement> {
  const editor = document.createElement('vimora-edit') as VimoraEditElement;
  for (const [name, value] of Object.entries(attributes)) editor.setAttribute(name, value);
  document.body.append(editor);
  await vi.waitFor(() => expect(editor.editor.doc.pages[0]!.elements.length + (editor.editor.parseError ? 1 : 0)).toBeGreaterThan(0));
  await vi.waitFor(() => expect(editor.canvas.getAttribute('aria-describedby')).not.toBeNull());
  return editor;
}

type Modifiers = Pick<KeyboardEventInit, 'shiftKey' | 'ctrlKey' | 'metaKey' | 'altKey'>;

export function pointer(target: Element, type: string, x: number, y: number, init: PointerEventInit = {}): PointerEvent {
  const event = new PointerEvent(type, { bubbles: true, composed: true, cancelable: true, clientX: x, clientY: y, pointerId: 1, button: 0, ...init });
  target.dispatchEvent(event);
  return event;
}

/** Press, moves through the points, release at the last one. */
export function drag(target: Element, points: [number, number][], init: PointerEventInit = {}): void {
  const [[x, y], ...rest] = points as [[number, number], ...[number, number][]];
  pointer(target, 'pointerdown', x, y, init);
  for (const [px, py] of rest) pointer(target, 'pointermove', px, py, init);
  const [ex, ey] = rest.at(-1) ?? [x, y];
  pointer(target, 'pointerup', ex, ey, init);
}

export function key(target: Element, name: string, modifiers: Modifiers & { code?: string } = {}): KeyboardEvent {
  const event = new KeyboardEvent('keydown', { key: name, bubbles: true, composed: true, cancelable: true, ...modifiers });
  target.dispatchEvent(event);
  return event;
}

/** Undoes every step; returns how many there were. */
export function undoAll(editor: VimoraEditorController): number {
  let steps = 0;
  while (editor.undo()) steps++;
  return steps;
}
