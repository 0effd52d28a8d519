// Phone, window, browser and terminal chrome.
import type { ElementType } from '../../catalogue';
import { attrList, attrNumber, attrString } from '../attrs';
import { frame, labelOr, type Drawing, type Drawn } from '../drawing';
import { SELECTION, sketchRect } from '../sketch';
import { MONOSPACE, type Surface, type TextStyle } from '../surface';
import { fitText } from '../textBox';
import { centredText, chevron, cross } from './shapes';

const INK = '#0f172a';

/** Close, minimise and zoom dots along a title bar; each light may have a darker rim. */
function windowDots(s: Surface, x: number, cy: number, r: number, pitch: number, lights: readonly (readonly [string, string?])[]): void {
  lights.forEach(([fill, stroke], i) => s.arc(x + i * pitch, cy, r, { fill, stroke, strokeWidth: 1 }));
}

function phoneFrame(d: Drawn): void {
  const { s, x, y, w, h, cx } = d;
  frame(d, { fill: '#1f2937', stroke: INK, width: 2.5 });
  sketchRect(s, x + 8, y + 8, w - 16, h - 16, { fill: '#fff', stroke: INK, width: 1 });
  if (attrString(d.el, 'model', 'iphone') !== 'android') s.rect(cx - 0.16 * w, y + 3, 0.32 * w, 18, { fill: INK });
  s.rect(x + w, y + 0.18 * h, 3, 0.06 * h, { fill: INK });
  s.rect(x + w, y + 0.28 * h, 3, 0.1 * h, { fill: INK });
}

function statusBar(d: Drawn): void {
  const { s, x, y, w, h, cy } = d;
  const ink = { fill: '#222' };
  s.rect(x, y, w, h, { fill: attrString(d.el, 'bg', 'transparent') });
  s.text(labelOr(d, '9:41'), x + 14, cy, { size: 12, bold: true, color: '#222', baseline: 'middle' });
  const right = x + w;
  // Battery: outline, charge and the terminal cap.
  s.rect(right - 36, cy - 6, 22, 12, { stroke: '#222', strokeWidth: 1 });
  s.rect(right - 34, cy - 4, 12, 8, ink);
  s.rect(right - 14, cy - 3, 2, 6, ink);
  // Wi-Fi: a fan of arcs opening upwards from a point below the middle.
  for (const r of [3, 6, 9]) s.arcSegment(right - 50, cy + 4, r, -0.75 * Math.PI, -0.25 * Math.PI, { stroke: '#222', strokeWidth: 1 });
  [3, 5, 7, 9].forEach((barH, i) => s.rect(right - 72 + 3 * i, cy + 4.5 - barH, 2, barH, ink));
}

function homeIndicator(d: Drawn): void {
  const [barW, barH] = [Math.min(0.32 * d.w, 140), Math.min(d.h, 5)];
  d.s.rect(d.cx - barW / 2, d.cy - barH / 2, barW, barH, { fill: '#222' });
}

function fab(d: Drawn): void {
  const { s, cx, cy } = d;
  const r = Math.min(d.w, d.h) / 2 - 2;
  s.arc(cx + 2, cy + 3, r, { fill: 'rgba(0,0,0,0.18)' });
  s.arc(cx, cy, r, { fill: '#3b82c4', stroke: d.selected ? SELECTION : '#1a5590', strokeWidth: 2 });
  centredText(s, labelOr(d, attrString(d.el, 'glyph', '+')), cx, cy, { size: 0.9 * r, bold: true, color: '#fff' });
}

function appIcon(d: Drawn): void {
  const { s, x, y, w, h, cx, cy } = d;
  frame(d, { fill: attrString(d.el, 'bg', '#3b82c4'), stroke: 'transparent', jitter: 1 });
  centredText(s, attrString(d.el, 'glyph', d.el.label || 'A'), cx, cy, { size: 0.45 * h, bold: true, color: '#fff' });
  const badge = Math.floor(attrNumber(d.el, 'badge', 0));
  if (badge <= 0) return;
  const r = 0.18 * Math.min(w, h);
  s.arc(x + w, y, r, { fill: '#dc2626', stroke: '#fff', strokeWidth: 1.5 });
  centredText(s, String(badge), x + w, y, { size: 1.1 * r, bold: true, color: '#fff', maxWidth: 2 * r - 2 });
}

function windowFrame(d: Drawn): void {
  const { s, x, y, w, cx } = d;
  frame(d, { fill: '#fff', stroke: INK, width: 2, jitter: 0.5 });
  sketchRect(s, x, y, w, 28, { fill: '#e8e8ee', stroke: INK, width: 1, jitter: 0.5 });
  windowDots(s, x + 12, y + 14, 6, 16, [['#ef4444', '#b91c1c'], ['#f59e0b', '#b45309'], ['#22c55e', '#15803d']]);
  if (d.el.label) centredText(s, d.el.label, cx, y + 14, { size: 12, bold: true, color: '#444' });
}

const BROWSER_TABS = ['Vimora · Wireframes that fit in markdown'];

function browserFrame(d: Drawn): void {
  const { s, x, y, w } = d;
  frame(d, { fill: '#fff', stroke: INK, width: 1.5, jitter: 0.4 });
  s.rect(x + 1, y + 1, w - 2, 29, { fill: '#e2e8f0' });
  // Tabs past the right edge are cut off, as a crowded tab strip is.
  s.group({ clip: { x, y, w, h: 30 } }, () => {
    let left = x + 6;
    for (const [i, title] of attrList(d.el, 'tabs', BROWSER_TABS).entries()) {
      if (left >= x + w) break;
      const font: TextStyle = i === 0 ? { size: 11, bold: true, color: '#222' } : { size: 11, color: '#666' };
      const tabW = Math.min(220, s.measureText(title, font) + 36);
      if (i === 0) {
        sketchRect(s, left, y + 4, tabW, 26, { fill: '#fff', stroke: '#cbd5e1', width: 1, jitter: 0.5 });
        cross(s, left + tabW - 12, y + 17, 3, '#666', 1.2);
      }
      fitText(s, title, { box: { x: left + 10, y: y + 4, w: tabW - 30, h: 26 }, fit: 'ellipsis', baseline: 'middle', ...font });
      left += tabW + 4;
    }
  });
  s.rect(x + 1, y + 30, w - 2, 36, { fill: '#f1f5f9' });
  chevron(s, x + 16, y + 48, 'left', 5, '#666', 1.5);
  chevron(s, x + 36, y + 48, 'right', 5, '#bbb', 1.5);
  s.arcSegment(x + 56, y + 48, 5, -0.3 * Math.PI, 1.5 * Math.PI, { stroke: '#666', strokeWidth: 1.5 });
  s.shape([[x + 57, y + 40], [x + 60, y + 43], [x + 56, y + 45]], { fill: '#666', closed: true });
  sketchRect(s, x + 70, y + 36, w - 80, 24, { fill: '#fff', stroke: '#cbd5e1' });
  fitText(s, `🔒 ${labelOr(d, 'https://example.com')}`, {
    box: { x: x + 80, y: y + 36, w: w - 100, h: 24 }, fit: 'ellipsis', baseline: 'middle', size: 12, color: '#444', font: MONOSPACE,
  });
}

const TERMINAL_LINES = ['$ pnpm test', '✓ 156 passed', '$ '];

const terminalColour = (line: string): string => (line.startsWith('$') ? '#a5d6ff' : line.startsWith('✓') ? '#86efac' : '#e2e8f0');

function terminal(d: Drawn): void {
  const { s, x, y, w, h } = d;
  frame(d, { fill: INK, stroke: '#020617', width: 1.5, jitter: 0.4 });
  const titled = h > 100;
  if (titled) {
    s.rect(x + 1, y + 1, w - 2, 21, { fill: '#1e293b' });
    windowDots(s, x + 12, y + 11, 4, 14, [['#ef4444'], ['#f59e0b'], ['#22c55e']]);
  }
  const start = y + (titled ? 28 : 8);
  const font = { size: 12, font: MONOSPACE, baseline: 'middle' } as const;
  const lines = d.el.label ? d.el.label.split('\n') : TERMINAL_LINES;
  const shown = lines.filter((_, i) => start + 6 + i * 16 + 8 <= y + h);
  shown.forEach((line, i) => s.text(line, x + 12, start + 6 + i * 16, { ...font, color: terminalColour(line) }));
  if (shown.length < lines.length) return;
  const last = lines.length - 1;
  const cursorX = x + 12 + s.measureText(lines[last]!, font);
  if (cursorX + 8 <= x + w - 4) s.rect(cursorX, start + 6 + last * 16 - 7, 8, 14, { fill: '#a5d6ff' });
}

export const CHROME: Partial<Record<ElementType, Drawing>> = {
  'phone-frame': phoneFrame,
  'status-bar': statusBar,
  'home-indicator': homeIndicator,
  fab,
  'app-icon': appIcon,
  'window-frame': windowFrame,
  'browser-frame': browserFrame,
  terminal,
};
