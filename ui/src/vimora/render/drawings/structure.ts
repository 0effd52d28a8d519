// Layout and typography: boxes, cards, frames, headings and labels.
import type { ElementType } from '../../catalogue';
import { attrBool, attrList, attrNumber, attrWhole } from '../attrs';
import { frame, labelOr, selectedOutline, type Drawing, type Drawn } from '../drawing';
import { SELECTION, sketchLine, sketchRect, stateFill, stateStroke } from '../sketch';
import { textBox } from '../textBox';
import { centredText, shadowRect } from './shapes';

/** A container's frame, heavier when selected, with its label (if any) in the top left. */
function box(d: Drawn): void {
  frame(d, { fill: stateFill(d.selected), stroke: stateStroke(d.selected), width: d.selected ? 2.5 : 1.8 });
  if (!d.el.label) return;
  textBox(d, d.el.label, {
    box: { x: d.x + 6, y: d.y + 6, w: d.w - 12, h: d.h - 12 },
    fit: 'wrap', align: 'left', baseline: 'top', size: 13, color: '#555', lineHeight: 16, maxLines: 2,
  });
}

function card(d: Drawn): void {
  box(d);
  sketchLine(d.s, d.x, d.y + 32, d.x + d.w, d.y + 32, { stroke: '#ccc' });
}

function modal(d: Drawn): void {
  const { s, x, y, w } = d;
  shadowRect(d, 6, 6, 'rgba(0,0,0,0.25)');
  frame(d, { fill: '#fff', stroke: stateStroke(d.selected), width: 2.5 });
  s.rect(x + 1, y + 1, w - 2, 35, { fill: '#f5f5f5' });
  textBox(d, labelOr(d, 'Modal Title'), {
    box: { x, y, w: w - 36, h: 36 },
    fit: 'ellipsis', align: 'left', baseline: 'middle', size: 14, bold: true, color: '#222', inset: 12,
  });
  s.text('✕', x + w - 18, y + 18, { size: 14, color: '#999', align: 'right', baseline: 'middle' });
  s.line(x, y + 36, x + w, y + 36, { stroke: '#e0e0e0', strokeWidth: 1 });
}

const NAV_ITEMS = ['Home', 'About', 'Contact'];

function navbar(d: Drawn): void {
  const { s, x, w, cy } = d;
  frame(d, { fill: '#2d2d3a', stroke: d.selected ? SELECTION : '#111', width: 2 });
  s.text(labelOr(d, 'Brand'), x + 12, cy, { size: 14, bold: true, color: '#fff', baseline: 'middle' });
  // Laid out from the right edge leftwards, so the last item ends up rightmost.
  const items = attrList(d.el, 'items', NAV_ITEMS);
  let right = x + w - 10;
  const centres = items.map(() => 0);
  for (let i = items.length - 1; i >= 0; i--) {
    const step = s.measureText(items[i]!, { size: 12 }) + 18;
    centres[i] = right - step / 2;
    right -= step;
  }
  items.forEach((item, i) => centredText(s, item, centres[i]!, cy, { size: 12, color: '#ccc' }));
}

function divider(d: Drawn): void {
  const { s, x, y, w, h, cy } = d;
  sketchLine(s, x, cy, x + w, cy, { stroke: '#aaa', width: 2 });
  if (d.selected) s.rect(x - 2, y - 4, w + 4, h + 8, { stroke: SELECTION, strokeWidth: 1 });
}

const SIDEBAR_ITEMS = ['Home', 'Inbox', 'Settings'];

function sidebar(d: Drawn): void {
  const { s, x, y, w, h } = d;
  frame(d, { fill: '#f8f8fb', stroke: stateStroke(d.selected), width: 1 });
  if (d.el.label) s.text(d.el.label, x + 12, y + 14, { size: 14, bold: true, color: '#222' });
  const collapsed = attrBool(d.el, 'collapsed');
  const items = attrList(d.el, 'items', SIDEBAR_ITEMS);
  // −1 leaves every row plain.
  const active = attrWhole(d.el, 'active', 0, -1, items.length - 1);
  const top = y + (d.el.label ? 38 : 12);
  items.forEach((item, i) => {
    const rowY = top + i * 32;
    if (rowY + 28 > y + h) return;
    const on = i === active;
    const my = rowY + 14;
    if (on) sketchRect(s, x + 6, rowY, w - 12, 28, { fill: '#e0eefc', stroke: 'transparent', jitter: 0.5 });
    s.arc(x + 16, my, 4, { fill: on ? '#3b82c4' : '#a1a1aa' });
    if (!collapsed) s.text(item, x + 30, my, { size: 13, bold: on, color: on ? '#1a5590' : '#444', baseline: 'middle' });
  });
}

function heading(d: Drawn): void {
  const size = attrNumber(d.el, 'fontSize', 22);
  textBox(d, labelOr(d, 'Heading'), {
    fit: 'wrap', align: 'left', baseline: 'middle', bold: true, size, color: '#111', lineHeight: Math.round(size * 1.2),
  });
  selectedOutline(d);
}

function label(d: Drawn): void {
  const size = attrNumber(d.el, 'fontSize', 15);
  textBox(d, labelOr(d, 'Text label'), {
    fit: 'wrap', align: 'left', baseline: 'top', size, color: d.selected ? SELECTION : '#222', lineHeight: Math.round(size * 1.25),
  });
  selectedOutline(d);
}

function breadcrumb(d: Drawn): void {
  const { s, cy } = d;
  const parts = labelOr(d, 'Home / Products / Detail').split('/').map((part) => part.trim());
  let at = d.x + 4;
  parts.forEach((part, i) => {
    const last = i === parts.length - 1;
    s.text(part, at, cy, { size: 13, color: last ? '#333' : SELECTION, baseline: 'middle' });
    at += s.measureText(part, { size: 13 }) + 2 + 4;
    if (last) return;
    s.text('/', at, cy, { size: 13, color: '#aaa', baseline: 'middle' });
    at += 14;
  });
  selectedOutline(d);
}

export const STRUCTURE: Partial<Record<ElementType, Drawing>> = {
  box,
  card,
  modal,
  navbar,
  divider,
  sidebar,
  heading,
  label,
  breadcrumb,
};
