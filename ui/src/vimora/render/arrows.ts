// Arrows between elements: a slightly bent curve with a filled head.
import type { Surface } from './surface';

const HEAD_LENGTH = 12;
const HEAD_SPREAD = 2.4;

export interface ArrowGeometry {
  control: { x: number; y: number };
  /** The head's two back corners; its tip is the end point. */
  head: [[number, number], [number, number]];
}

/** The bend and the head of an arrow from (x1, y1) to (x2, y2); none when the ends (nearly) meet. */
export function arrowGeometry(x1: number, y1: number, x2: number, y2: number): ArrowGeometry | undefined {
  const dx = x2 - x1;
  const dy = y2 - y1;
  if (Math.hypot(dx, dy) < 1) return undefined;
  const control = { x: (x1 + x2) / 2 + dy * 0.18, y: (y1 + y2) / 2 - dx * 0.18 };
  const theta = Math.atan2(y2 - control.y, x2 - control.x);
  const corner = (sign: number): [number, number] => [
    x2 + HEAD_LENGTH * Math.cos(theta + sign * HEAD_SPREAD),
    y2 + HEAD_LENGTH * Math.sin(theta + sign * HEAD_SPREAD),
  ];
  return { control, head: [corner(-1), corner(1)] };
}

export function drawArrow(s: Surface, x1: number, y1: number, x2: number, y2: number, label?: string): void {
  const geometry = arrowGeometry(x1, y1, x2, y2);
  if (!geometry) return;
  const { control, head } = geometry;
  s.curve(s.jitter(x1), s.jitter(y1), s.jitter(control.x, 0.5), s.jitter(control.y, 0.5), s.jitter(x2, 0.5), s.jitter(y2, 0.5), {
    stroke: '#444',
    strokeWidth: 2,
  });
  s.shape([[x2, y2], head[0], head[1]], { fill: '#444', closed: true });
  if (label) s.text(label, control.x, control.y - 4, { size: 12, color: '#555', align: 'center', baseline: 'bottom' });
}
