// Small shapes several drawings share: centred text, flat shadows, callout
// tips, chevrons, crosses and the crossed box that stands for a picture.
import { attrString } from '../attrs';
import type { Drawn } from '../drawing';
import { sketchLine } from '../sketch';
import type { Surface, TextStyle } from '../surface';

/** Text centred on (x, y) both ways. */
export const centredText = (s: Surface, text: string, x: number, y: number, style: TextStyle): void =>
  s.text(text, x, y, { ...style, align: 'center', baseline: 'middle' });

/** A copy of the element's box, offset, under the drawing: a flat shadow. */
export const shadowRect = (d: Drawn, dx: number, dy: number, fill: string): void => d.s.rect(d.x + dx, d.y + dy, d.w, d.h, { fill });

type Side = 'top' | 'bottom' | 'left' | 'right';
const SIDES: ReadonlySet<string> = new Set<Side>(['top', 'bottom', 'left', 'right']);

/**
 * A triangle `size` deep pointing out of the middle of the side the `arrow`
 * attribute names. Its base sits just inside the frame and is not stroked,
 * so the fill hides the frame's edge there and the two read as one shape.
 */
export function calloutTip(d: Drawn, size: number, fill: string, stroke: string, width: number): void {
  const { x, y, w, h, cx, cy } = d;
  const arrow = attrString(d.el, 'arrow', 'top');
  const side = (SIDES.has(arrow) ? arrow : 'top') as Side;
  const points: Record<Side, [number, number][]> = {
    top: [[cx - size, y + width], [cx, y - size], [cx + size, y + width]],
    bottom: [[cx - size, y + h - width], [cx, y + h + size], [cx + size, y + h - width]],
    left: [[x + width, cy - size], [x - size, cy], [x + width, cy + size]],
    right: [[x + w - width, cy - size], [x + w + size, cy], [x + w - width, cy + size]],
  };
  d.s.shape(points[side], { fill, stroke, strokeWidth: width });
}

export type Direction = 'up' | 'down' | 'left' | 'right';
const UNIT: Record<Direction, readonly [number, number]> = { up: [0, -1], down: [0, 1], left: [-1, 0], right: [1, 0] };

/** An open arrowhead centred on (cx, cy), `r` from its tip to each arm's end across. */
export function chevron(s: Surface, cx: number, cy: number, towards: Direction, r: number, stroke: string, width: number): void {
  const [dx, dy] = UNIT[towards];
  const [bx, by] = [cx - (dx * r) / 2, cy - (dy * r) / 2];
  s.shape([[bx - dy * r, by + dx * r], [cx + (dx * r) / 2, cy + (dy * r) / 2], [bx + dy * r, by - dx * r]], { stroke, strokeWidth: width });
}

/** A small × whose arms reach `r` from (cx, cy). */
export function cross(s: Surface, cx: number, cy: number, r: number, stroke: string, width: number): void {
  s.line(cx - r, cy - r, cx + r, cy + r, { stroke, strokeWidth: width });
  s.line(cx + r, cy - r, cx - r, cy + r, { stroke, strokeWidth: width });
}

/** Both diagonals of a box less `inset`: the usual stand-in for a picture. */
export function diagonals(s: Surface, x: number, y: number, w: number, h: number, inset: number, stroke: string): void {
  sketchLine(s, x + inset, y + inset, x + w - inset, y + h - inset, { stroke });
  sketchLine(s, x + w - inset, y + inset, x + inset, y + h - inset, { stroke });
}
