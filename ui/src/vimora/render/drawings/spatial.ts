// Spatial-computing pieces.
import type { ElementType } from '../../catalogue';
import { frame, labelOr, type Drawing, type Drawn } from '../drawing';
import { sketchRect, stateStroke } from '../sketch';
import { centredText } from './shapes';

const BLUE = '#3b82c4';

function glassWindow(d: Drawn): void {
  const { s, x, y, w, h, cx } = d;
  sketchRect(s, x + 4, y + 6, w, h, { fill: 'rgba(0,0,0,0.18)' });
  frame(d, { fill: 'rgba(241,245,249,0.85)', stroke: 'rgba(255,255,255,0.7)', width: 1.5, jitter: 1 });
  s.rect(x + 4, y + 2, w - 8, 2, { fill: 'rgba(255,255,255,0.55)' });
  const grabber = Math.min(0.18 * w, 80);
  s.rect(cx - grabber / 2, y + h + 8, grabber, 5, { fill: 'rgba(100,116,139,0.6)' });
  if (d.el.label) centredText(s, d.el.label, cx, y + 18, { size: 14, bold: true, color: '#222' });
}

function gazeCursor(d: Drawn): void {
  const ring = Math.min(d.w, d.h) / 2 - 3;
  d.s.arc(d.cx, d.cy, ring, { stroke: BLUE, strokeWidth: 2 });
  d.s.arc(d.cx, d.cy, Math.max(2, 0.18 * ring), { fill: BLUE });
}

function pinchIndicator(d: Drawn): void {
  const { s, cx, cy } = d;
  const r = Math.min(d.w, d.h) / 4;
  for (const side of [-1, 1]) s.arc(cx + side * 0.7 * r, cy, r, { fill: 'rgba(255,255,255,0.85)', stroke: '#0f172a', strokeWidth: 1.5 });
  s.arc(cx, cy, 3, { fill: BLUE });
  s.arc(cx, cy, 1.6 * r, { stroke: 'rgba(59,130,196,0.4)', strokeWidth: 1 });
}

function volumetricScene(d: Drawn): void {
  const { s, x, y, w, h, cx } = d;
  frame(d, { fill: '#1e293b', stroke: stateStroke(d.selected), width: 1.5, jitter: 0.4 });
  const horizon = y + 0.55 * h;
  const bottom = y + h;
  // The floor narrows from the full width at the bottom to 20–80 % at the horizon.
  const across = (t: number, depth: number) => x + w * (t + (0.5 - t) * 0.4 * depth);
  for (let i = 0; i <= 6; i++) s.line(across(i / 6, 1), horizon, across(i / 6, 0), bottom, { stroke: 'rgba(148,163,184,0.4)', strokeWidth: 1 });
  for (const depth of [0.3, 0.6, 0.82]) {
    const ly = bottom - depth * (bottom - horizon);
    s.line(across(0, depth), ly, across(1, depth), ly, { stroke: 'rgba(148,163,184,0.3)', strokeWidth: 1 });
  }
  const edge = 0.15 * Math.min(w, h);
  const deep = 0.4 * edge;
  // Front face, with the top and right faces receding up and to the right.
  const [fx, fy] = [cx - (edge + deep) / 2, y + 0.62 * h - (edge - deep) / 2];
  const edges = { stroke: '#94a3b8', strokeWidth: 1, closed: true };
  s.shape([[fx, fy], [fx + deep, fy - deep], [fx + edge + deep, fy - deep], [fx + edge, fy]], { fill: '#64748b', ...edges });
  s.shape([[fx + edge, fy], [fx + edge + deep, fy - deep], [fx + edge + deep, fy + edge - deep], [fx + edge, fy + edge]], { fill: '#334155', ...edges });
  s.rect(fx, fy, edge, edge, { fill: '#475569', stroke: '#94a3b8', strokeWidth: 1 });
  if (d.el.label) centredText(s, d.el.label, cx, y + 16, { size: 12, italic: true, color: '#cbd5e1' });
}

function passthroughFrame(d: Drawn): void {
  const { s, x, y, w, h } = d;
  const band = { fill: 'rgba(15,23,42,0.85)' };
  // The side bands stop at the top and bottom ones, so the corners are not darker.
  s.rect(x, y, w, 10, band);
  s.rect(x, y + h - 10, w, 10, band);
  s.rect(x, y + 10, 10, h - 20, band);
  s.rect(x + w - 10, y + 10, 10, h - 20, band);
  sketchRect(s, x + 10, y + 10, w - 20, h - 20, { fill: 'transparent', stroke: '#94a3b8', width: 1.5 });
  s.arc(x + w - 18, y + 18, 5, { fill: '#dc2626', stroke: '#fff', strokeWidth: 1 });
  centredText(s, labelOr(d, 'PASSTHROUGH'), d.cx, y + h - 5, { size: 10, bold: true, color: '#fff' });
}

function voiceInput(d: Drawn): void {
  const { s, y, w, h, cx, cy } = d;
  frame(d, { fill: '#0f172a', stroke: BLUE, width: 2, jitter: 1 });
  const span = 0.7 * w;
  const barW = (span - 11 * 4) / 12;
  if (barW > 0) {
    for (let i = 0; i < 12; i++) {
      const barH = 0.55 * h * (0.4 + 0.6 * (1 - Math.abs(i - 6) / 6));
      s.rect(cx - span / 2 + i * (barW + 4), cy - barH / 2, barW, barH, { fill: BLUE });
    }
  }
  if (d.el.label) centredText(s, d.el.label, cx, y + h - 10, { size: 11, bold: true, color: '#94a3b8' });
}

export const SPATIAL: Partial<Record<ElementType, Drawing>> = {
  'glass-window': glassWindow,
  'gaze-cursor': gazeCursor,
  'pinch-indicator': pinchIndicator,
  'volumetric-scene': volumetricScene,
  'passthrough-frame': passthroughFrame,
  'voice-input': voiceInput,
};
