// Charts, schedules, maps and diffs.
import type { ElementType } from '../../catalogue';
import { attrList, attrNumbers, attrWhole, clamp } from '../attrs';
import { frame, type Drawing, type Drawn } from '../drawing';
import { sketchRect, stateStroke } from '../sketch';
import { MONOSPACE } from '../surface';
import { centredText } from './shapes';

type Point = readonly [number, number];

const PAD = 12;
const BLUE = '#3b82c4';
const DARK_BLUE = '#1a5590';

/** The white frame most charts sit in. */
const chartFrame = (d: Drawn): void => frame(d, { fill: '#fff', stroke: stateStroke(d.selected), width: 1 });

/**
 * A value's height as a share of the tallest, never below the axis nor
 * above the top (a series of small values is not stretched to fill).
 */
export const barShare = (value: number, largest: number): number => clamp(value / Math.max(1, largest), 0, 1);

/** The series spread across the padded inner box. */
function seriesPoints(d: Drawn, data: readonly number[]): Point[] {
  const largest = Math.max(...data);
  const step = (d.w - 2 * PAD) / Math.max(1, data.length - 1);
  const bottom = d.y + d.h - PAD;
  return data.map((v, i) => [d.x + PAD + i * step, bottom - barShare(v, largest) * (d.h - 2 * PAD)]);
}

const wobbled = (d: Drawn, points: readonly Point[], j: number): Point[] => points.map(([px, py]) => [d.s.jitter(px, j), d.s.jitter(py, j)]);

function chartBar(d: Drawn): void {
  chartFrame(d);
  const data = attrNumbers(d.el, 'data', [3, 5, 2, 7, 4, 6, 3]);
  const largest = Math.max(...data);
  const gap = 4;
  const barW = (d.w - 2 * PAD - gap * (data.length - 1)) / data.length;
  if (barW <= 0) return;
  const bottom = d.y + d.h - PAD;
  data.forEach((v, i) => {
    const barH = barShare(v, largest) * (d.h - 2 * PAD);
    sketchRect(d.s, d.x + PAD + i * (barW + gap), bottom - barH, barW, barH, { fill: BLUE, stroke: DARK_BLUE, width: 1 });
  });
}

const LINE_DATA = [3, 5, 2, 7, 4, 8, 6];

function chartLine(d: Drawn): void {
  chartFrame(d);
  const points = seriesPoints(d, attrNumbers(d.el, 'data', LINE_DATA));
  d.s.shape(wobbled(d, points, 1.5), { stroke: BLUE, strokeWidth: 2 });
  // The markers sit on the true values; only the pen line wobbles.
  points.forEach(([px, py]) => d.s.arc(px, py, 3, { fill: '#fff', stroke: BLUE, strokeWidth: 1.5 }));
}

const SLICE_COLOURS = ['#3b82c4', '#22c55e', '#f59e0b', '#dc2626', '#8b5cf6', '#06b6d4'];

function chartDonut(d: Drawn): void {
  const { s, cx, cy } = d;
  const r = Math.min(d.w, d.h) / 2 - 6;
  // A negative share has no slice to draw.
  const data = attrNumbers(d.el, 'data', [40, 30, 20, 10]).map((v) => Math.max(0, v));
  const total = data.reduce((sum, v) => sum + v, 0) || 1;
  let start = -Math.PI / 2;
  data.forEach((v, i) => {
    const end = start + (v / total) * 2 * Math.PI;
    s.arcSegment(cx, cy, r, start, end, { fill: SLICE_COLOURS[i % SLICE_COLOURS.length], stroke: '#fff', strokeWidth: 1.5, closed: true });
    start = end;
  });
  s.arc(cx, cy, 0.55 * r, { fill: '#fff', stroke: stateStroke(d.selected), strokeWidth: 1 });
}

function chartArea(d: Drawn): void {
  chartFrame(d);
  const bottom = d.y + d.h - PAD;
  const points: Point[] = [[d.x + PAD, bottom], ...wobbled(d, seriesPoints(d, attrNumbers(d.el, 'data', LINE_DATA)), 1), [d.x + d.w - PAD, bottom]];
  d.s.shape(points, { fill: 'rgba(59,130,196,0.25)', stroke: BLUE, strokeWidth: 2, closed: true });
}

function chartSparkline(d: Drawn): void {
  const { s, x, y, w, h } = d;
  const data = attrNumbers(d.el, 'data', [3, 5, 2, 7, 4, 8, 6, 9, 5, 7]);
  const low = Math.min(...data);
  const range = Math.max(1, Math.max(...data) - low);
  const step = w / Math.max(1, data.length - 1);
  const points = data.map((v, i): Point => [x + i * step, y + h - ((v - low) / range) * h]);
  s.shape(points, { stroke: BLUE, strokeWidth: 1.5 });
  const [ex, ey] = points[points.length - 1]!;
  s.arc(ex, ey, 2.5, { fill: BLUE });
}

export interface GanttTask {
  name: string;
  /** Absent when the task has no readable span. */
  span?: readonly [number, number];
}

const GANTT_TASKS = ['Design:0:3', 'Build:2:6', 'QA:5:7', 'Ship:7:8'];

/**
 * The tasks of `name:start:end` items. The last two fields are the span, so
 * a name may itself hold colons; an item without two numbers there is a
 * name with no bar.
 */
export function ganttTasks(items: readonly string[]): GanttTask[] {
  return items.map((item) => {
    const fields = item.split(':');
    if (fields.length < 3) return { name: item.trim() };
    const [start, end] = fields.slice(-2).map((f) => (f.trim() === '' ? NaN : Number(f)));
    const name = fields.slice(0, -2).join(':').trim();
    return Number.isFinite(start) && Number.isFinite(end) ? { name, span: [start!, end!] } : { name };
  });
}

function gantt(d: Drawn): void {
  const { s, x, y, w, h } = d;
  chartFrame(d);
  const names = 80;
  const total = attrWhole(d.el, 'total', 8, 1, 100);
  const unit = (w - names) / total;
  for (let i = 0; i <= total; i++) s.line(x + names + i * unit, y + 8, x + names + i * unit, y + h - 8, { stroke: '#e4e4e7', strokeWidth: 1 });
  const tasks = ganttTasks(attrList(d.el, 'tasks', GANTT_TASKS));
  const rowH = (h - 16) / tasks.length;
  tasks.forEach(({ name, span }, i) => {
    const top = y + 8 + i * rowH;
    s.text(name, x + 8, top + rowH / 2, { size: 11, color: '#222', baseline: 'middle' });
    if (!span) return;
    // Bars stay within the columns whatever the span says.
    const [start, end] = [clamp(span[0], 0, total), clamp(span[1], 0, total)];
    if (end <= start) return;
    sketchRect(s, x + names + start * unit, top + 4, (end - start) * unit, rowH - 8, { fill: BLUE, stroke: DARK_BLUE, width: 1, jitter: 0.4 });
  });
}

function heatmap(d: Drawn): void {
  const { s, x, y, w, h } = d;
  chartFrame(d);
  const cols = attrWhole(d.el, 'cols', 12, 1, 50);
  const rows = attrWhole(d.el, 'rows', 7, 1, 20);
  const [cellW, cellH] = [(w - 16) / cols, (h - 16) / rows];
  for (let r = 0; r < rows; r++) {
    for (let c = 0; c < cols; c++) {
      const alpha = 0.1 + s.random() * 0.85;
      s.rect(x + 8 + c * cellW, y + 8 + r * cellH, cellW - 1, cellH - 1, { fill: `rgba(34,197,94,${alpha.toFixed(3)})` });
    }
  }
}

function map(d: Drawn): void {
  const { s, x, y, w, h, cx, cy } = d;
  frame(d, { fill: '#e0e7ff', stroke: stateStroke(d.selected), width: 1 });
  for (let i = 0; i < 5; i++) {
    const sign = i % 2 === 0 ? 1 : -1;
    const ry = y + 20 + (i * h) / 6;
    s.curve(x, ry, cx, ry + 12 * sign, x + w, ry - 8 * sign, { stroke: '#fff', strokeWidth: 3 });
  }
  // A teardrop whose head is centred 8 px above the point it marks.
  const head = cy - 8;
  s.path(`M${cx} ${cy + 8}L${cx - 7} ${head + 4}A8 8 0 1 1 ${cx + 7} ${head + 4}Z`, { fill: '#dc2626', stroke: '#7f1d1d', strokeWidth: 1.5 }, {
    x: cx - 9, y: head - 9, w: 18, h: 25,
  });
  s.arc(cx, head, 3, { fill: '#fff' });
  if (d.el.label) centredText(s, d.el.label, cx, cy + 20, { size: 12, bold: true, color: '#222' });
}

const DIFF_LINES = ['- function old() {}', '+ function newer() {', '+   return true', '+ }', '  // unchanged'];
const DIFF_KINDS: ReadonlyMap<string, { band: string; text: string }> = new Map([
  ['+', { band: 'rgba(34,197,94,0.18)', text: '#86efac' }],
  ['-', { band: 'rgba(239,68,68,0.18)', text: '#fca5a5' }],
]);

function codeDiff(d: Drawn): void {
  const { s, x, y, w, h } = d;
  frame(d, { fill: '#1e293b', stroke: '#0f172a', width: 1.5, jitter: 0.4 });
  const lines = d.el.label ? d.el.label.split('\n') : DIFF_LINES;
  const font = { size: 12, font: MONOSPACE, baseline: 'middle' } as const;
  lines.slice(0, Math.max(0, Math.floor((h - 12) / 16))).forEach((line, i) => {
    const top = y + 8 + i * 16;
    const marker = line.charAt(0);
    const kind = DIFF_KINDS.get(marker);
    if (!kind) {
      s.text(line, x + 24, top + 8, { ...font, color: '#e2e8f0' });
      return;
    }
    s.rect(x + 1, top, w - 2, 16, { fill: kind.band });
    s.text(marker, x + 8, top + 8, { ...font, color: kind.text });
    s.text(line.slice(1).replace(/^ /, ''), x + 24, top + 8, { ...font, color: kind.text });
  });
}

export const DATAVIZ: Partial<Record<ElementType, Drawing>> = {
  'chart-bar': chartBar,
  'chart-line': chartLine,
  'chart-donut': chartDonut,
  'chart-area': chartArea,
  'chart-sparkline': chartSparkline,
  gantt,
  heatmap,
  map,
  'code-diff': codeDiff,
};
