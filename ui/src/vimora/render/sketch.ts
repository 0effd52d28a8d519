// The hand-drawn primitives and the colours that mark a selected element.
import type { Surface, TextStyle } from './surface';

export const SELECTION = '#4a90d9';
export const stateStroke = (selected: boolean): string => (selected ? SELECTION : '#444');
export const stateFill = (selected: boolean): string => (selected ? '#e8f4fd' : 'rgba(255,255,255,0.92)');

export interface SketchRectStyle {
  fill?: string;
  stroke?: string;
  width?: number;
  /** How far each corner may wander. */
  jitter?: number;
}

/** A wobbly rectangle; its stroke gets a faint second pass along the top, as a pen would. */
export function sketchRect(s: Surface, x: number, y: number, w: number, h: number, style: SketchRectStyle = {}): void {
  const { fill = '#fff', stroke = '#333', width = 2, jitter: r = 1.5 } = style;
  const j = (v: number) => s.jitter(v, r);
  s.shape(
    [[j(x), j(y)], [j(x + w), j(y)], [j(x + w), j(y + h)], [j(x), j(y + h)]],
    { fill, stroke, strokeWidth: width, closed: true },
  );
  if (stroke === 'transparent') return;
  const k = 0.4 * r;
  s.line(s.jitter(x, k), s.jitter(y - 0.5, k), s.jitter(x + w, k), s.jitter(y - 0.5, k), { stroke, strokeWidth: width, opacity: 0.3 });
}

export interface SketchLineStyle {
  stroke?: string;
  width?: number;
  dash?: readonly number[];
}

export function sketchLine(s: Surface, x1: number, y1: number, x2: number, y2: number, style: SketchLineStyle = {}): void {
  const { stroke = '#333', width = 1.5, dash } = style;
  s.line(s.jitter(x1, 0.8), s.jitter(y1, 0.8), s.jitter(x2, 0.8), s.jitter(y2, 0.8), { stroke, strokeWidth: width, dash });
}

/** Plain label text: 14 px, dark, anchored at its top left unless told otherwise. */
export function labelText(s: Surface, text: string, x: number, y: number, style: TextStyle = {}): void {
  s.text(text, x, y, { size: 14, color: '#222', ...style });
}
