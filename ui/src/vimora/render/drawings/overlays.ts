// Menus, tooltips, toasts and loading placeholders.
import type { ElementType } from '../../catalogue';
import { attrList, attrString, attrWhole, clamp } from '../attrs';
import { frame, labelOr, type Drawing, type Drawn } from '../drawing';
import { sketchRect, stateStroke } from '../sketch';
import { textBox } from '../textBox';
import { calloutTip, shadowRect } from './shapes';

const MENU_ITEMS = ['Edit', 'Duplicate', '---', 'Delete'];

function dropdownMenu(d: Drawn): void {
  const { s, x, y, w } = d;
  shadowRect(d, 3, 3, 'rgba(0,0,0,0.12)');
  frame(d, { fill: '#fff', stroke: stateStroke(d.selected), width: 1.5 });
  attrList(d.el, 'items', MENU_ITEMS)
    .slice(0, Math.max(0, Math.floor((d.h - 6) / 28)))
    .forEach((item, i) => {
      const my = y + 6 + i * 28 + 14;
      if (item === '---') s.line(x + 8, my, x + w - 8, my, { stroke: '#e4e4e7', strokeWidth: 1 });
      else s.text(item, x + 12, my, { size: 13, color: item.toLowerCase() === 'delete' ? '#dc2626' : '#222', baseline: 'middle' });
    });
}

function tooltip(d: Drawn): void {
  frame(d, { fill: '#1f2937', stroke: '#0f172a', width: 1, jitter: 0.4 });
  textBox(d, labelOr(d, 'Tooltip'), { fit: 'ellipsis', align: 'center', baseline: 'middle', size: 12, color: '#fff', inset: 6 });
  calloutTip(d, 6, '#1f2937', '#0f172a', 1);
}

/** Background and icon colours per variant. */
const INFO = { background: '#1f2937', icon: '#60a5fa' };
const TOAST_VARIANTS: ReadonlyMap<string, typeof INFO> = new Map([
  ['info', INFO],
  ['success', { background: '#14532d', icon: '#22c55e' }],
  ['warn', { background: '#78350f', icon: '#f59e0b' }],
  ['error', { background: '#7f1d1d', icon: '#ef4444' }],
]);

function toast(d: Drawn): void {
  const { background, icon } = TOAST_VARIANTS.get(attrString(d.el, 'variant', 'info')) ?? INFO;
  frame(d, { fill: background, stroke: '#0f172a', width: 1, jitter: 0.5 });
  d.s.arc(d.x + 16, d.cy, 6, { fill: icon });
  textBox(d, labelOr(d, 'Toast notification'), {
    box: { x: d.x + 32, y: d.y, w: d.w - 40, h: d.h },
    fit: 'ellipsis', align: 'left', baseline: 'middle', size: 13, color: '#fff',
  });
}

function spinner(d: Drawn): void {
  d.s.arcSegment(d.cx, d.cy, Math.min(d.w, d.h) / 2 - 2, Math.PI / 2, 2 * Math.PI, { stroke: '#444', strokeWidth: 3 });
}

function skeleton(d: Drawn): void {
  const { x, y, w, h } = d;
  const lines = attrWhole(d.el, 'lines', 3, 1, 12);
  const barH = clamp((h - 6 * (lines - 1)) / lines, 8, 16);
  for (let i = 0; i < lines && i * (barH + 6) + barH <= h; i++) {
    sketchRect(d.s, x, y + i * (barH + 6), i === lines - 1 ? 0.65 * w : w, barH, { fill: '#e4e4e7', stroke: 'transparent', jitter: 0.5 });
  }
}

export const OVERLAYS: Partial<Record<ElementType, Drawing>> = {
  'dropdown-menu': dropdownMenu,
  tooltip,
  toast,
  spinner,
  skeleton,
};
