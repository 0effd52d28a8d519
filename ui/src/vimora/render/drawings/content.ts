// Media and content: images, lists, tables, tabs, status and chat pieces.
import type { ElementType } from '../../catalogue';
import type { PrimitiveElement } from '../../model';
import { attrBool, attrList, attrNumber, attrString, attrWhole, clamp } from '../attrs';
import { frame, labelOr, type Drawing, type Drawn } from '../drawing';
import { SELECTION, sketchRect, stateFill, stateStroke } from '../sketch';
import { MONOSPACE, type TextStyle } from '../surface';
import { textBox } from '../textBox';
import { calloutTip, centredText, chevron, cross, diagonals, shadowRect } from './shapes';

function image(d: Drawn): void {
  const { s, x, y, w, h } = d;
  frame(d, { fill: '#f0f0ec', stroke: stateStroke(d.selected) });
  diagonals(s, x, y, w, h, 6, '#ccc');
  s.arc(x + 0.35 * w, y + 0.35 * h, 0.1 * h, { fill: '#ddd' });
  centredText(s, labelOr(d, 'image'), d.cx, d.cy + 10, { size: 12, italic: true, color: '#aaa' });
}

function video(d: Drawn): void {
  const { s, cx, cy } = d;
  frame(d, { fill: '#1a1a2e', stroke: stateStroke(d.selected) });
  s.shape([[cx - 12, cy - 16], [cx + 16, cy], [cx - 12, cy + 16]], { fill: 'rgba(255,255,255,.7)', closed: true });
  centredText(s, labelOr(d, 'video'), cx, d.y + d.h - 14, { size: 12, color: '#888' });
}

function avatar(d: Drawn): void {
  const { s, x, y } = d;
  const r = Math.min(d.w, d.h) / 2;
  s.arc(s.jitter(x + r, 0.5), s.jitter(y + r, 0.5), r, { fill: '#d0d0d0', stroke: stateStroke(d.selected), strokeWidth: 2 });
  s.arc(x + r, y + 0.75 * r, 0.3 * r, { fill: '#aaa' });
  s.arcSegment(x + r, y + 1.5 * r, 0.5 * r, Math.PI, 2 * Math.PI, { fill: '#aaa', closed: true });
  if (d.el.label) s.text(d.el.label, x + 2 * r + 6, d.cy, { size: 13, baseline: 'middle' });
}

const LIST_ITEMS = ['Item one', 'Item two', 'Item three', 'Item four'];

function list(d: Drawn): void {
  const { s, x, y } = d;
  frame(d, { fill: stateFill(d.selected), stroke: stateStroke(d.selected) });
  const items = attrList(d.el, 'items', LIST_ITEMS);
  const rowH = Math.min(24, d.h / items.length);
  items.forEach((item, i) => {
    const my = y + (i + 0.5) * rowH;
    s.line(x + 8, my, x + 12, my, { stroke: '#777', strokeWidth: 2 });
    s.text(item, x + 20, my, { size: 13, baseline: 'middle' });
  });
}

export interface TableGrid {
  cols: number;
  rows: number;
  /** The text of a cell; row 0 is the header. */
  cell: (row: number, col: number) => string;
}

/** The table's size and texts from `data`, `headers`, `cols` and `rows`. */
export function tableGrid(el: Pick<PrimitiveElement, 'attrs'>): TableGrid {
  const data = attrString(el, 'data', '')
    .split(';')
    .map((row) => row.trim())
    .filter((row) => row !== '')
    .map((row) => row.split('|').map((cell) => cell.trim()));
  const headers = attrList(el, 'headers', []);
  const widest = data.reduce((most, row) => Math.max(most, row.length), 0);
  const cols = attrWhole(el, 'cols', widest || headers.length || 3, 1, 100);
  const rows = attrWhole(el, 'rows', data.length > 0 ? data.length + 1 : 4, 1, 100);
  const placeholder = (row: number, col: number) => (col === 0 && row <= 2 ? '● Item' : col === 1 && row === 1 ? 'Value' : '···');
  return {
    cols,
    rows,
    cell: (row, col) => (row === 0 ? headers[col] || `Col ${col + 1}` : data.length > 0 ? (data[row - 1]?.[col] ?? '') : placeholder(row, col)),
  };
}

function table(d: Drawn): void {
  const { s, x, y, w, h } = d;
  const { cols, rows, cell } = tableGrid(d.el);
  const [colW, rowH] = [w / cols, h / rows];
  frame(d, { fill: '#fff', stroke: stateStroke(d.selected) });
  s.rect(x + 1, y + 1, w - 2, rowH - 1, { fill: '#e8e8e8' });
  for (let r = 1; r < rows; r++) s.line(x, y + r * rowH, x + w, y + r * rowH, { stroke: '#ddd', strokeWidth: 1 });
  for (let c = 1; c < cols; c++) s.line(x + c * colW, y, x + c * colW, y + h, { stroke: '#ddd', strokeWidth: 1 });
  for (let c = 0; c < cols; c++) {
    centredText(s, cell(0, c), x + (c + 0.5) * colW, y + rowH / 2, { size: 12, bold: true });
    for (let r = 1; r < rows; r++) s.text(cell(r, c), x + c * colW + 6, y + (r + 0.5) * rowH, { size: 11, color: '#666', baseline: 'middle' });
  }
}

const TAB_NAMES = ['Tab 1', 'Tab 2', 'Tab 3'];

function tabs(d: Drawn): void {
  const { s, x, y, w, h } = d;
  const names = attrList(d.el, 'tabNames', TAB_NAMES);
  const active = attrWhole(d.el, 'active', 0, 0, names.length - 1);
  const tabW = w / names.length;
  names.forEach((name, i) => {
    const on = i === active;
    sketchRect(s, x + i * tabW, y, tabW, 32, { fill: on ? '#fff' : '#f0f0f0', stroke: '#bbb', width: 1.5 });
    centredText(s, name, x + (i + 0.5) * tabW, y + 16, { size: 13, bold: on, color: on ? '#222' : '#888' });
  });
  sketchRect(s, x, y + 32, w, h - 32, { fill: '#fff', stroke: '#bbb' });
  s.text(labelOr(d, 'Tab content'), x + 10, y + 44, { size: 13, italic: true, color: '#999' });
  if (d.selected) s.rect(x - 2, y - 2, w + 4, h + 4, { stroke: SELECTION, strokeWidth: 2 });
}

function badge(d: Drawn): void {
  frame(d, { fill: attrString(d.el, 'badgeColor', '#e94560'), stroke: 'transparent', jitter: 0.5 });
  textBox(d, labelOr(d, 'Badge'), { fit: 'ellipsis', align: 'center', baseline: 'middle', bold: true, size: 11, color: '#fff', inset: 4 });
}

function progress(d: Drawn): void {
  const { s, x, y, w, h } = d;
  const p = clamp(attrNumber(d.el, 'progress', 60), 0, 100);
  frame(d, { fill: '#eee', stroke: stateStroke(d.selected) });
  if (p > 0) sketchRect(s, x + 1, y + 1, ((w - 2) * p) / 100, h - 2, { fill: '#4a90d9', stroke: 'transparent', jitter: 0.3 });
  centredText(s, `${p}%`, d.cx, d.cy, { size: 11, bold: true, color: '#fff' });
}

/** The cells of a pagination bar: arrows, the pages near the current one, and gaps as "…". */
export function paginationCells(total: number, current: number): string[] {
  const pages: (number | '…')[] = [];
  if (total <= 7) {
    for (let page = 1; page <= total; page++) pages.push(page);
  } else {
    pages.push(1);
    if (current > 3) pages.push('…');
    for (let page = Math.max(2, current - 1); page <= Math.min(total - 1, current + 1); page++) pages.push(page);
    if (current < total - 2) pages.push('…');
    pages.push(total);
  }
  return ['‹', ...pages.map(String), '›'];
}

function pagination(d: Drawn): void {
  const { s, x, y } = d;
  const total = attrWhole(d.el, 'total', 10, 1, Number.MAX_SAFE_INTEGER);
  const current = attrWhole(d.el, 'current', 2, 1, total);
  const cells = paginationCells(total, current);
  const cellW = d.w / cells.length;
  cells.forEach((cell, i) => {
    const on = cell === String(current);
    sketchRect(s, x + i * cellW + 1, y + 1, cellW - 2, d.h - 2, { fill: on ? '#4a90d9' : '#fff', stroke: '#ccc' });
    centredText(s, cell, x + (i + 0.5) * cellW, d.cy, { size: 13, bold: on, color: on ? '#fff' : '#555' });
  });
}

function alert(d: Drawn): void {
  const { s, x, y, w, h } = d;
  const colour = attrString(d.el, 'alertColor', '#4a90d9');
  // A faint tint by opacity rather than an appended alpha, which only hex colours take.
  s.group({ opacity: 0x22 / 255 }, () => frame(d, { fill: colour, stroke: 'transparent' }));
  frame(d, { fill: 'transparent', stroke: colour, width: 2 });
  s.text('ℹ', x + 12, d.cy, { size: 16, color: colour, baseline: 'middle' });
  const low = h <= 32;
  textBox(d, labelOr(d, 'Alert message here'), {
    box: low ? { x: x + 30, y, w: w - 38, h } : { x: x + 30, y: y + 8, w: w - 38, h: h - 16 },
    fit: 'wrap', align: 'left', baseline: low ? 'middle' : 'top', size: 13, color: '#333', lineHeight: 16,
  });
}

function chip(d: Drawn): void {
  const { x, y, w, h } = d;
  const closable = attrBool(d.el, 'closable');
  frame(d, { fill: attrString(d.el, 'chipColor', '#e4e4e7'), stroke: '#a1a1aa', width: 1, jitter: 0.6 });
  textBox(d, labelOr(d, 'Chip'), {
    box: { x: x + 8, y, w: (closable ? w - 16 : w - 8) - 8, h },
    fit: 'ellipsis', align: 'left', baseline: 'middle', size: 12, color: '#3f3f46',
  });
  if (closable) cross(d.s, x + w - 10, d.cy, 3, '#666', 1.2);
}

const CODE_LINES = ['function example() {', '  return true', '}'];

function codeBlock(d: Drawn): void {
  const { s, x, y, w, h } = d;
  frame(d, { fill: '#1e1e2e', stroke: '#3f3f46', width: 1.5, jitter: 0.4 });
  const lang = attrString(d.el, 'lang', '');
  if (lang) {
    sketchRect(s, x + w - 70, y + 6, 60, 20, { fill: '#3f3f46', stroke: 'transparent', jitter: 0.4 });
    centredText(s, lang, x + w - 40, y + 16, { size: 11, color: '#a1a1aa', font: MONOSPACE });
  }
  const lines = d.el.label ? d.el.label.split('\n') : CODE_LINES;
  lines
    .slice(0, Math.max(1, Math.floor((h - 24) / 16)))
    .forEach((line, i) => s.text(line, x + 12, y + 20 + i * 16, { size: 12, color: '#a5d6ff', font: MONOSPACE }));
}

function accordion(d: Drawn): void {
  const { s, x, y, w, h } = d;
  const headerH = Math.min(40, h);
  const expanded = attrBool(d.el, 'expanded');
  sketchRect(s, x, y, w, headerH, { fill: '#f4f4f5', stroke: stateStroke(d.selected), width: 1 });
  textBox(d, labelOr(d, 'Section title'), {
    box: { x, y, w: w - 28, h: headerH }, inset: 12,
    fit: 'ellipsis', align: 'left', baseline: 'middle', bold: true, size: 13, color: '#222',
  });
  chevron(s, x + w - 16, y + headerH / 2, expanded ? 'down' : 'right', 4, '#444', 1.5);
  if (!expanded || h <= headerH) return;
  sketchRect(s, x, y + headerH, w, h - headerH, { fill: '#fff', stroke: stateStroke(d.selected), width: 1 });
  s.text('Section content…', x + 12, y + headerH + 16, { size: 12, italic: true, color: '#666', baseline: 'middle' });
}

function chatBubble(d: Drawn): void {
  const { s, x, y, w, h } = d;
  const right = attrString(d.el, 'side', 'left') === 'right';
  const fill = attrString(d.el, 'bubbleColor', right ? '#3b82c4' : '#f4f4f5');
  const stroke = right ? '#1a5590' : '#d4d4d8';
  frame(d, { fill, stroke, width: 1.5, jitter: 0.6 });
  // The tail hangs under the corner on the speaker's side; its open base merges into the bubble.
  const [corner, inward] = right ? [x + w, -1] : [x, 1];
  s.shape([[corner + inward * 8, y + h - 1.5], [corner + inward * 3, y + h + 9], [corner + inward * 20, y + h - 1.5]], {
    fill, stroke, strokeWidth: 1.5,
  });
  textBox(d, labelOr(d, 'Message'), {
    box: { x: x + 10, y: y + 8, w: w - 20, h: h - 16 },
    fit: 'wrap', align: 'left', baseline: 'top', size: 13, lineHeight: 16, maxLines: 99,
    color: attrString(d.el, 'textColor', right ? '#fff' : '#222'),
  });
}

const MONTH_NAMES = [
  'January', 'February', 'March', 'April', 'May', 'June',
  'July', 'August', 'September', 'October', 'November', 'December',
];

/** The weekday of the 1st (0 = Sunday) and the number of days of a month (1…12). */
export function monthDays(year: number, month: number): { first: number; days: number } {
  // setUTCFullYear, unlike Date.UTC, takes years below 100 as they are.
  const date = new Date(0);
  date.setUTCFullYear(year, month - 1, 1);
  const first = date.getUTCDay();
  date.setUTCFullYear(year, month, 0);
  return { first, days: date.getUTCDate() };
}

function calendar(d: Drawn): void {
  const { s, x, y, w, h } = d;
  const month = attrWhole(d.el, 'month', 1, 1, 12);
  const year = attrWhole(d.el, 'year', 2026, 1, 9999);
  const chosen = attrNumber(d.el, 'selected');
  frame(d, { fill: '#fff', stroke: stateStroke(d.selected), width: 1 });
  centredText(s, `${MONTH_NAMES[month - 1]} ${year}`, d.cx, y + 14, { size: 13, bold: true });
  const [cellW, cellH] = [w / 7, (h - 54) / 6];
  [...'SMTWTFS'].forEach((initial, i) => centredText(s, initial, x + (i + 0.5) * cellW, y + 36, { size: 10, bold: true, color: '#888' }));
  const { first, days } = monthDays(year, month);
  for (let day = 1; day <= days; day++) {
    const slot = first + day - 1;
    const [px, py] = [x + ((slot % 7) + 0.5) * cellW, y + 50 + (Math.floor(slot / 7) + 0.5) * cellH];
    const on = day === chosen;
    if (on) s.arc(px, py, Math.min(cellW, cellH) / 2 - 2, { fill: '#3b82c4' });
    centredText(s, String(day), px, py, { size: 11, bold: on, color: on ? '#fff' : '#222' });
  }
}

const TREE_ITEMS = ['src', '/components', '//Button.tsx', '//Card.tsx', '/utils', '//format.ts'];

function tree(d: Drawn): void {
  const { s, x, y } = d;
  frame(d, { fill: '#fff', stroke: stateStroke(d.selected), width: 1 });
  attrList(d.el, 'items', TREE_ITEMS)
    .slice(0, Math.max(0, Math.floor((d.h - 8) / 22)))
    .forEach((item, i) => {
      const name = item.replace(/^\/+/, '');
      const left = x + 8 + 16 * (item.length - name.length);
      const my = y + 8 + i * 22 + 11;
      const file = name.includes('.');
      s.text(file ? '◦' : '▸', left, my, { size: 11, color: file ? '#94a3b8' : '#666', baseline: 'middle' });
      s.text(name, left + 16, my, { size: 12, color: '#222', baseline: 'middle' });
    });
}

const STEPS = ['Account', 'Profile', 'Confirm', 'Done'];

function stepper(d: Drawn): void {
  const { s, x, y, w } = d;
  const steps = attrList(d.el, 'items', STEPS);
  const current = attrWhole(d.el, 'current', 1, 0, steps.length - 1);
  const pitch = 32 + (w - 32 * steps.length) / Math.max(1, steps.length - 1);
  const at = (i: number) => x + 16 + i * pitch;
  for (let i = 0; i + 1 < steps.length; i++) {
    s.line(at(i) + 14, y + 20, at(i + 1) - 14, y + 20, { stroke: i < current ? '#22c55e' : '#cbd5e1', strokeWidth: 2 });
  }
  steps.forEach((name, i) => {
    const [fill, stroke, mark, ink] =
      i < current ? ['#22c55e', '#15803d', '✓', '#fff']
      : i === current ? ['#3b82c4', '#1a5590', String(i + 1), '#fff']
      : ['#fff', '#94a3b8', String(i + 1), '#666'];
    s.arc(at(i), y + 20, 14, { fill, stroke, strokeWidth: 1.5 });
    centredText(s, mark, at(i), y + 20, { size: 13, bold: true, color: ink });
    centredText(s, name, at(i), y + 45, { size: 11, bold: i === current, color: i === current ? '#222' : '#666' });
  });
}

function carousel(d: Drawn): void {
  const { s, x, y, w, h, cx } = d;
  const total = attrWhole(d.el, 'total', 5, 1, 12);
  const active = attrWhole(d.el, 'active', 0, 0, total - 1);
  const slideH = h - 18;
  const middle = y + slideH / 2;
  sketchRect(s, x, y, w, slideH, { fill: '#f1f5f9', stroke: stateStroke(d.selected), width: 1.5 });
  diagonals(s, x, y, w, slideH, 8, '#cbd5e1');
  if (d.el.label) centredText(s, d.el.label, cx, middle + 16, { size: 12, italic: true, color: '#666' });
  for (const [bx, towards] of [[x + 20, 'left'], [x + w - 20, 'right']] as const) {
    s.arc(bx, middle, 12, { fill: 'rgba(0,0,0,0.4)' });
    chevron(s, bx, middle, towards, 4, '#fff', 2);
  }
  for (let i = 0; i < total; i++) {
    s.arc(cx + (i - (total - 1) / 2) * 12, y + h - 9, i === active ? 5 : 3, { fill: i === active ? '#222' : '#cbd5e1' });
  }
}

function popover(d: Drawn): void {
  const { s, x, y, w } = d;
  shadowRect(d, 3, 3, 'rgba(0,0,0,0.12)');
  frame(d, { fill: '#fff', stroke: stateStroke(d.selected), width: 1.5, jitter: 0.5 });
  if (d.el.label) {
    s.text(d.el.label, x + 12, y + 16, { size: 13, bold: true, baseline: 'middle' });
    s.line(x + 1, y + 32, x + w - 1, y + 32, { stroke: '#e4e4e7', strokeWidth: 1 });
  }
  s.text('Popover content goes here.', x + 12, d.el.label ? y + 48 : y + 20, { size: 12, italic: true, color: '#666', baseline: 'middle' });
  calloutTip(d, 8, '#fff', stateStroke(d.selected), 1.5);
}

function kbd(d: Drawn): void {
  shadowRect(d, 1, 2, '#94a3b8');
  frame(d, { fill: '#f8fafc', stroke: '#475569', width: 1.2, jitter: 0.4 });
  centredText(d.s, labelOr(d, '⌘K'), d.cx, d.cy, { size: Math.min(13, 0.55 * d.h), bold: true, font: MONOSPACE });
}

function quote(d: Drawn): void {
  const { s, x, y, w, h } = d;
  s.rect(x, y, 4, h, { fill: '#94a3b8' });
  s.text('“', x + 12, y + 4, { size: 32, color: '#cbd5e1' });
  textBox(d, labelOr(d, 'A short quote that wraps if needed.'), {
    box: { x: x + 36, y: y + 16, w: w - 44, h: h - 16 },
    fit: 'wrap', align: 'left', baseline: 'top', size: 14, italic: true, color: '#475569', lineHeight: 18, maxLines: 99,
  });
}

const STATUS_COLOURS: ReadonlyMap<string, string> = new Map([
  ['online', '#22c55e'], ['away', '#f59e0b'], ['offline', '#94a3b8'], ['busy', '#dc2626'],
]);

function statusDot(d: Drawn): void {
  const status = attrString(d.el, 'status', labelOr(d, 'online'));
  d.s.arc(d.cx, d.cy, Math.min(d.w, d.h) / 2 - 1, { fill: STATUS_COLOURS.get(status) ?? '#22c55e', stroke: '#fff', strokeWidth: 1.5 });
}

function notificationBell(d: Drawn): void {
  const { s, x, y, w, h, cx } = d;
  const [bw, bh] = [0.55 * w, 0.55 * h];
  const top = d.cy - bh / 2;
  const at = (u: number, v: number) => `${cx + (u - 0.5) * bw} ${top + v * bh}`;
  // Flared rim at the bottom, straight sides, domed top.
  const bell = `M${at(0, 1)}L${at(1, 1)}C${at(0.85, 0.85)} ${at(0.85, 0.7)} ${at(0.85, 0.45)}C${at(0.85, 0.1)} ${at(0.65, 0)} ${at(0.5, 0)}`
    + `C${at(0.35, 0)} ${at(0.15, 0.1)} ${at(0.15, 0.45)}C${at(0.15, 0.7)} ${at(0.15, 0.85)} ${at(0, 1)}Z`;
  s.rect(cx - 2, top - 4, 4, 4, { fill: '#475569' });
  // Its curves stay within their control points, all inside bw × bh.
  s.path(bell, { fill: '#475569', stroke: '#1e293b', strokeWidth: 1.5 }, { x: cx - Math.abs(bw) / 2, y: Math.min(top, top + bh), w: Math.abs(bw), h: Math.abs(bh) });
  s.arc(cx, top + bh + 3, 3, { fill: '#475569' });
  const count = attrNumber(d.el, 'count', 3);
  if (count <= 0) return;
  const r = 0.22 * Math.min(w, h);
  s.arc(x + w - r, y + r, r, { fill: '#dc2626', stroke: '#fff', strokeWidth: 1.5 });
  centredText(s, count > 99 ? '99+' : String(count), x + w - r, y + r, {
    size: Math.max(7, 1.1 * r), bold: true, color: '#fff', maxWidth: 2 * r - 2,
  });
}

function mention(d: Drawn): void {
  frame(d, { fill: '#e0eefc', stroke: '#3b82c4', width: 1, jitter: 0.5 });
  centredText(d.s, `@${labelOr(d, 'username')}`, d.cx, d.cy, { size: 12, bold: true, color: '#1a5590' });
}

function aiSuggestion(d: Drawn): void {
  const { s, x, w, cy } = d;
  frame(d, { fill: 'rgba(139,92,246,0.08)', stroke: '#8b5cf6', width: 1.5, jitter: 0.5 });
  s.text('✦', x + 10, cy, { size: 14, color: '#8b5cf6', baseline: 'middle' });
  s.text(labelOr(d, 'Apply suggestion'), x + 32, cy, { size: 12, italic: true, color: '#5b21b6', baseline: 'middle' });
  const key: TextStyle = { size: 11, bold: true, font: MONOSPACE, color: '#5b21b6' };
  const keyW = s.measureText('[Tab]', key) + 12;
  sketchRect(s, x + w - 10 - keyW, cy - 9, keyW, 18, { fill: '#fff', stroke: '#8b5cf6', width: 1, jitter: 0.4 });
  centredText(s, '[Tab]', x + w - 10 - keyW / 2, cy, key);
}

/** The mouse pointer's outline, its tip at the origin. */
const POINTER: readonly (readonly [number, number])[] = [[0, 0], [0, 16], [4, 12.5], [7, 18.5], [9.5, 17.5], [6.5, 11.5], [12, 11.5]];

function presenceCursor(d: Drawn): void {
  const { s, x, y, el } = d;
  const colour = attrString(el, 'cursorColor', '#dc2626');
  s.shape(POINTER.map(([px, py]) => [x + px, y + py] as const), { fill: colour, stroke: '#fff', strokeWidth: 1.2, closed: true });
  if (!el.label) return;
  const name: TextStyle = { size: 11, bold: true, color: '#fff' };
  const tagW = s.measureText(el.label, name) + 14;
  sketchRect(s, x + 14, y + 12, tagW, 20, { fill: colour, stroke: 'transparent', jitter: 0.5 });
  centredText(s, el.label, x + 14 + tagW / 2, y + 22, name);
}

export const CONTENT: Partial<Record<ElementType, Drawing>> = {
  image,
  video,
  avatar,
  list,
  table,
  tabs,
  badge,
  progress,
  pagination,
  alert,
  chip,
  'code-block': codeBlock,
  accordion,
  'chat-bubble': chatBubble,
  calendar,
  tree,
  stepper,
  carousel,
  popover,
  kbd,
  quote,
  'status-dot': statusDot,
  'notification-bell': notificationBell,
  mention,
  'ai-suggestion': aiSuggestion,
  'presence-cursor': presenceCursor,
};
