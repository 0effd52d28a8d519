// What the pointer and the keyboard do on the editor's canvas. Everything the
// pointer does has a key, and the canvas says in words what is selected,
// since a screen reader cannot see it.
import type { ResizeEdge } from '../edits';
import { boxOf, type Box, type PlacedItem } from '../model';
import type { VimoraEditorController } from './controller';
import type { ContextMenu } from './contextMenu';
import { shownBox, toDocument } from './coordinates';
import type { VimoraEditElement } from './element';
import type { InlineEditor } from './inlineEdit';
import { openComponentDefinition } from './openDefinition';

export const ELEMENT_TYPE_MIME = 'application/vimora-element-type';

type Point = { x: number; y: number };

type Drag =
  | { kind: 'move'; last: Point }
  | { kind: 'resize'; id: string; edge: ResizeEdge; origin: Box; start: Point }
  | { kind: 'rubber'; start: Point; kept: string[]; rect?: Box };

const ARROWS: Record<string, Point> = { ArrowLeft: { x: -1, y: 0 }, ArrowRight: { x: 1, y: 0 }, ArrowUp: { x: 0, y: -1 }, ArrowDown: { x: 0, y: 1 } };

const NUDGE = 1;
const SHIFT_NUDGE = 10;

function itemName(item: PlacedItem): string {
  if (item.kind === 'flex-container') return item.direction;
  if (item.kind === 'component-instance') return `${item.componentName} instance`;
  const label = item.label.replace(/\s+/g, ' ').trim();
  return label ? `${item.type} ${label}` : item.type;
}

/** The selection in words: what it is and where, or that there is none. */
export function describeSelection(editor: VimoraEditorController): string {
  const items = editor.selection.map((id) => editor.findItem(id)).filter((item) => item !== undefined);
  if (items.length === 0) return 'Nothing selected';
  const what = items.length === 1 ? itemName(items[0]!) : `${items.length} items`;
  const box = editor.selectionBox() ?? boxOf(items[0]!);
  const [x, y, w, h] = [box.x, box.y, box.w, box.h].map(Math.round);
  return `${what} selected, at ${x}, ${y}, ${w} by ${h}`;
}

const rectBetween = (a: Point, b: Point): Box => ({ x: Math.min(a.x, b.x), y: Math.min(a.y, b.y), w: Math.abs(a.x - b.x), h: Math.abs(a.y - b.y) });

/** Listens on the canvas; returns the function that stops it all. */
export function installInteraction(host: VimoraEditElement, { labels, menu }: { labels: InlineEditor; menu: ContextMenu }): () => void {
  const { editor, canvas, rubberBand } = host;
  let drag: Drag | undefined;
  let pointer: number | undefined;

  const at = (e: { clientX: number; clientY: number }) => toDocument(host, e.clientX, e.clientY);
  const extending = (e: MouseEvent | KeyboardEvent) => e.shiftKey || e.ctrlKey || e.metaKey;

  /** A double click or Enter on an item: an instance opens its component, anything else its label. */
  function open(item: PlacedItem | undefined): boolean {
    if (!item) return false;
    if (item.kind === 'component-instance') {
      openComponentDefinition(host, item.componentName);
      return true;
    }
    return labels.open(item.id);
  }

  function onPointerDown(e: PointerEvent): void {
    if (editor.readonly) return;
    if (e.button !== 0) {
      e.stopPropagation();
      return;
    }
    try {
      canvas.setPointerCapture(e.pointerId);
    } catch {
      // A pointer the browser does not track (a synthetic one) cannot be captured.
    }
    canvas.focus({ preventScroll: true });
    pointer = e.pointerId;
    const p = at(e);
    const edge = editor.hitHandle(p.x, p.y);
    const first = editor.selection[0];
    const origin = first === undefined ? undefined : editor.boxOf(first);
    if (edge && first !== undefined && origin) {
      editor.beginTransaction();
      drag = { kind: 'resize', id: first, edge, origin, start: p };
      return;
    }
    const item = editor.hitTestTop(p.x, p.y);
    if (item) {
      if (extending(e)) editor.select([item.id], 'toggle');
      else if (!editor.selection.includes(item.id)) editor.select([item.id]);
      if (editor.selection.includes(item.id)) {
        editor.beginTransaction();
        drag = { kind: 'move', last: p };
      }
      return;
    }
    if (!extending(e)) editor.clearSelection();
    drag = { kind: 'rubber', start: p, kept: editor.selection };
  }

  function onPointerMove(e: PointerEvent): void {
    if (!drag || e.pointerId !== pointer) return;
    const p = at(e);
    switch (drag.kind) {
      case 'move': {
        // Whole units only, with the rest kept for the next step, so slow drags still move.
        const dx = Math.round(p.x - drag.last.x);
        const dy = Math.round(p.y - drag.last.y);
        if (dx === 0 && dy === 0) return;
        editor.move(editor.selection, dx, dy, { commit: false });
        drag.last = { x: drag.last.x + dx, y: drag.last.y + dy };
        break;
      }
      case 'resize':
        editor.resize(drag.id, drag.edge, p.x - drag.start.x, p.y - drag.start.y, drag.origin, { commit: false });
        break;
      case 'rubber':
        drag.rect = rectBetween(drag.start, p);
        break;
    }
    host.scheduleRepaint();
  }

  function onPointerUp(e: PointerEvent): void {
    if (!drag || e.pointerId !== pointer) return;
    const ended = drag;
    drag = undefined;
    pointer = undefined;
    if (canvas.hasPointerCapture(e.pointerId)) canvas.releasePointerCapture(e.pointerId);
    if (ended.kind === 'rubber') {
      if (ended.rect) editor.select([...ended.kept, ...editor.itemsInRect(ended.rect)]);
      host.scheduleRepaint();
    } else editor.commitTransaction();
  }

  function onDoubleClick(e: MouseEvent): void {
    if (editor.readonly) return;
    const p = at(e);
    open(editor.hitTestLeaf(p.x, p.y));
  }

  function onContextMenu(e: MouseEvent): void {
    if (editor.readonly) return;
    e.preventDefault();
    // The menu key opens the menu itself on keydown; the browser's event that follows is not a second request.
    if (menu.isOpen) return;
    const p = at(e);
    const item = editor.hitTestTop(p.x, p.y);
    if (item && !editor.selection.includes(item.id)) editor.select([item.id]);
    menu.open(e.clientX, e.clientY);
  }

  function openMenuAtSelection(): void {
    const rect = canvas.getBoundingClientRect();
    const box = shownBox(host, editor.selectionBox() ?? { x: 0, y: 0, w: 0, h: 0 });
    menu.open(rect.left + box.x, rect.top + box.y);
  }

  /** Carries out a key; false leaves it to the browser and the page. */
  function handleKey(e: KeyboardEvent): boolean {
    const ids = editor.selection;
    if (e.ctrlKey || e.metaKey) {
      if (e.altKey) return false;
      const key = e.key.toLowerCase();
      const forward = e.code === 'BracketRight' || key === ']' || key === '}';
      const backward = e.code === 'BracketLeft' || key === '[' || key === '{';
      if (key === 'z' && e.shiftKey) editor.redo();
      else if (key === 'z') editor.undo();
      else if (key === 'y') editor.redo();
      else if (key === 'd') editor.duplicateItems();
      else if (!(forward || backward) || ids.length === 0) return false;
      else if (forward && e.shiftKey) editor.bringToFront();
      else if (forward) editor.bringForward();
      else if (e.shiftKey) editor.sendToBack();
      else editor.sendBackward();
      return true;
    }
    if (e.altKey) return false;
    const arrow = ARROWS[e.key];
    if (arrow) {
      if (ids.length === 0) return false;
      const step = e.shiftKey ? SHIFT_NUDGE : NUDGE;
      editor.move(ids, arrow.x * step, arrow.y * step);
      return true;
    }
    switch (e.key) {
      case 'Tab':
        // Past the last item (or before the first) the Tab leaves the canvas.
        return editor.selectNext(e.shiftKey ? -1 : 1, { wrap: false });
      case 'Enter':
        return ids.length === 1 && open(editor.findItem(ids[0]!));
      case 'Delete':
      case 'Backspace':
        return editor.removeItems(ids) > 0;
      case 'Escape':
        if (ids.length === 0) return false;
        editor.clearSelection();
        return true;
      case 'F10':
        if (!e.shiftKey) return false;
        openMenuAtSelection();
        return true;
      case 'ContextMenu':
        openMenuAtSelection();
        return true;
      default:
        return false;
    }
  }

  function onKeyDown(e: KeyboardEvent): void {
    if (editor.readonly || e.defaultPrevented || !handleKey(e)) return;
    // Undo and the rest belong to the wireframe while the canvas has focus, not to an enclosing editor.
    e.preventDefault();
    e.stopPropagation();
  }

  /** Undo and Redo chosen from a menu (or its accelerators) arrive as the browser's history input. */
  function onBeforeInput(e: InputEvent): void {
    if (editor.readonly || (e.inputType !== 'historyUndo' && e.inputType !== 'historyRedo')) return;
    if (e.inputType === 'historyUndo') editor.undo();
    else editor.redo();
    e.preventDefault();
    e.stopPropagation();
  }

  const carriesType = (e: DragEvent) => e.dataTransfer?.types.includes(ELEMENT_TYPE_MIME) ?? false;

  function onDragOver(e: DragEvent): void {
    if (editor.readonly || !carriesType(e)) return;
    e.preventDefault();
    e.dataTransfer!.dropEffect = 'copy';
  }

  function onDrop(e: DragEvent): void {
    const type = editor.readonly ? '' : e.dataTransfer?.getData(ELEMENT_TYPE_MIME);
    if (!type) return;
    e.preventDefault();
    const p = at(e);
    host.insertElementType(type, p.x, p.y);
    canvas.focus({ preventScroll: true });
  }

  function paintRubberBand(): void {
    const rect = drag?.kind === 'rubber' ? drag.rect : undefined;
    rubberBand.style.display = rect ? 'block' : 'none';
    if (!rect) return;
    const shown = shownBox(host, rect);
    Object.assign(rubberBand.style, { left: `${shown.x}px`, top: `${shown.y}px`, width: `${shown.w}px`, height: `${shown.h}px` });
  }

  const status = Object.assign(document.createElement('div'), { id: 'selection-status' });
  status.setAttribute('aria-live', 'polite');
  // Read by screen readers, not shown.
  Object.assign(status.style, {
    position: 'absolute', width: '1px', height: '1px', overflow: 'hidden', clipPath: 'inset(50%)', whiteSpace: 'nowrap',
  });
  host.host.append(status);
  canvas.setAttribute('aria-describedby', status.id);
  const announce = () => {
    status.textContent = describeSelection(editor);
  };
  announce();

  const listeners: [string, (e: never) => void][] = [
    ['pointerdown', onPointerDown],
    ['pointermove', onPointerMove],
    ['pointerup', onPointerUp],
    ['pointercancel', onPointerUp],
    ['dblclick', onDoubleClick],
    ['contextmenu', onContextMenu],
    ['keydown', onKeyDown],
    ['beforeinput', onBeforeInput],
    ['dragover', onDragOver],
    ['drop', onDrop],
  ];
  for (const [type, listener] of listeners) canvas.addEventListener(type, listener as EventListener);
  host.afterPaint.add(paintRubberBand);
  const unsubscribe = [editor.on('select', announce), editor.on('change', announce)];

  return () => {
    for (const [type, listener] of listeners) canvas.removeEventListener(type, listener as EventListener);
    host.afterPaint.delete(paintRubberBand);
    for (const off of unsubscribe) off();
    if (drag && drag.kind !== 'rubber') editor.commitTransaction();
    drag = undefined;
    status.remove();
    canvas.removeAttribute('aria-describedby');
  };
}
