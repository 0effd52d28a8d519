// What a per-type drawing receives, and the frames and outlines many of them share.
import type { Box, PrimitiveElement } from '../model';
import { sketchRect, stateFill, stateStroke, type SketchRectStyle } from './sketch';
import type { Surface } from './surface';

/** An element at its drawn box, with the surface to draw on. */
export interface Drawn extends Box {
  s: Surface;
  el: PrimitiveElement;
  cx: number;
  cy: number;
  selected: boolean;
}

export type Drawing = (d: Drawn) => void;

export function drawn(s: Surface, el: PrimitiveElement, box: Box, selected: boolean): Drawn {
  return { s, el, ...box, cx: box.x + box.w / 2, cy: box.y + box.h / 2, selected };
}

/** The label, or the type's own text when the label is empty. */
export const labelOr = (d: Drawn, fallback: string): string => d.el.label || fallback;

/** A sketch rectangle over the whole box. */
export const frame = (d: Drawn, style: SketchRectStyle = {}): void => sketchRect(d.s, d.x, d.y, d.w, d.h, style);

/** The frame of a text field. */
export const inputFrame = (d: Drawn): void =>
  frame(d, { fill: 'rgba(255,255,255,.97)', stroke: stateStroke(d.selected), width: 1.5 });

/** A frame in the state colours. */
export const stateFrame = (d: Drawn, width?: number): void =>
  frame(d, { fill: stateFill(d.selected), stroke: stateStroke(d.selected), width });

/** The thin outline 2 px outside the box that marks a selected text element. */
export function selectedOutline(d: Drawn): void {
  if (d.selected) d.s.rect(d.x - 2, d.y - 2, d.w + 4, d.h + 4, { stroke: stateStroke(true), strokeWidth: 1 });
}
