// What every primitive gets around its own drawing: shadow, border, sticky
// note and selection handles.
import { dictGet } from '../dict';
import type { ResizeEdge } from '../edits';
import type { Box, PrimitiveElement } from '../model';
import { drawn, type Drawing } from './drawing';
import { fitText } from './textBox';
import { SELECTION, sketchRect, stateFill, stateStroke } from './sketch';
import type { Shadow, Surface } from './surface';

export const HANDLE_SIZE = 10;

/** The eight resize handles' centres, clockwise from the top-left corner. */
export function handlePoints({ x, y, w, h }: Box): { name: ResizeEdge; x: number; y: number }[] {
  const [l, c, r, t, m, b] = [x, x + w / 2, x + w, y, y + h / 2, y + h];
  return [
    { name: 'nw', x: l, y: t }, { name: 'n', x: c, y: t }, { name: 'ne', x: r, y: t }, { name: 'e', x: r, y: m },
    { name: 'se', x: r, y: b }, { name: 's', x: c, y: b }, { name: 'sw', x: l, y: b }, { name: 'w', x: l, y: m },
  ];
}

export function drawHandles(s: Surface, box: Box): void {
  for (const p of handlePoints(box)) {
    s.rect(p.x - HANDLE_SIZE / 2, p.y - HANDLE_SIZE / 2, HANDLE_SIZE, HANDLE_SIZE, { fill: SELECTION, stroke: '#fff', strokeWidth: 1.5 });
  }
}

/** The shadow an element asks for; none for absent, "false" or 0. */
export function shadowOf(el: PrimitiveElement): Shadow | undefined {
  const value = dictGet(el.attrs, 'shadow');
  if (value === undefined || value === 'false' || value === 0) return undefined;
  const blur = typeof value === 'number' && value > 0 ? value : 6;
  return { color: 'rgba(0, 0, 0, 0.22)', blur, dx: 2, dy: 2 };
}

/** The outline an element asks for; none for absent, "false" or 0. */
export function borderOf(el: PrimitiveElement): { width: number; colour: string } | undefined {
  const value = dictGet(el.attrs, 'border');
  if (value === undefined || value === 'false' || value === 0) return undefined;
  if (typeof value === 'number') return Number.isFinite(value) && value > 0 ? { width: value, colour: '#333' } : undefined;
  return { width: 1.5, colour: value === 'true' || value === '' ? '#333' : value };
}

export const NOTE = { w: 120, h: 56 } as const;

/** Where an element's sticky note sits: overlapping its top-right corner. */
export const noteBox = (box: Box): Box => ({ x: box.x + box.w - 10, y: box.y - 20, w: NOTE.w, h: NOTE.h });

function drawNote(s: Surface, text: string, box: Box): void {
  const note = noteBox(box);
  s.group({ shadow: { color: 'rgba(0,0,0,0.2)', blur: 6, dx: 2, dy: 2 } }, () =>
    sketchRect(s, note.x, note.y, note.w, note.h, { fill: '#fef08a', stroke: '#ca8a04', width: 1.5, jitter: 0.5 }),
  );
  const right = note.x + note.w;
  s.shape([[right - 14, note.y], [right, note.y], [right, note.y + 14]], { fill: '#fde047', closed: true });
  fitText(s, text, { box: note, inset: 5, fit: 'wrap', size: 11, color: '#555', lineHeight: 14, maxLines: 3 });
  s.line(box.x + box.w, box.y + 4, note.x, note.y + note.h / 2, { stroke: '#ca8a04', strokeWidth: 1, dash: [4, 4] });
}

/** The picture of a type with no drawing of its own. */
export const fallbackDrawing: Drawing = (d) => {
  sketchRect(d.s, d.x, d.y, d.w, d.h, { fill: stateFill(d.selected), stroke: stateStroke(d.selected) });
  d.s.text(d.el.label, d.cx, d.cy, { size: 13, align: 'center', baseline: 'middle' });
};

/** One primitive at `box` with its decorations, in their fixed order. */
export function drawPrimitive(
  s: Surface,
  el: PrimitiveElement,
  box: Box,
  selected: boolean,
  drawings: ReadonlyMap<string, Drawing>,
): void {
  const d = drawn(s, el, box, selected);
  const draw = drawings.get(el.type) ?? fallbackDrawing;
  const shadow = shadowOf(el);
  if (shadow) s.group({ shadow }, () => draw(d));
  else draw(d);
  const border = borderOf(el);
  if (border) sketchRect(s, box.x, box.y, box.w, box.h, { fill: 'transparent', stroke: border.colour, width: border.width });
  if (el.note) drawNote(s, el.note, box);
  if (selected) drawHandles(s, box);
}
