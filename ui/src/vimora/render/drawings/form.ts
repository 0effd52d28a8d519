// Form controls.
import type { ElementType } from '../../catalogue';
import type { PrimitiveElement } from '../../model';
import { attrBool, attrList, attrNumber, attrString, attrWhole, clamp } from '../attrs';
import { frame, inputFrame, labelOr, type Drawing, type Drawn } from '../drawing';
import { SELECTION, sketchRect, stateStroke } from '../sketch';
import { MONOSPACE, type Surface } from '../surface';
import { textBox } from '../textBox';
import { centredText, chevron, cross } from './shapes';

type Attributed = Pick<PrimitiveElement, 'attrs'>;

/**
 * A value shown as typed. The text form turns `value=0042` into the number
 * 42, so a finite number counts as its text rather than as the wrong kind.
 */
function attrText(el: Attributed, key: string): string | undefined {
  const n = attrNumber(el, key);
  return n === undefined ? attrString(el, key) : String(n);
}

const FIELD_FILL = 'rgba(255,255,255,.97)';

/** The down chevron at the right end of a field whose vertical middle is `cy`. */
const fieldChevron = (d: Drawn, cy: number): void => chevron(d.s, d.x + d.w - 10, cy, 'down', 8, '#777', 1.5);

function input(d: Drawn): void {
  const { s, x, y, h } = d;
  inputFrame(d);
  textBox(d, labelOr(d, 'placeholder…'), { fit: 'ellipsis', align: 'left', baseline: 'middle', size: 13, italic: true, color: '#aaa', inset: 8 });
  s.line(x + 8, y + 6, x + 8, y + h - 6, { stroke: '#999', strokeWidth: 1 });
}

function textarea(d: Drawn): void {
  const { s, x, y, w, h } = d;
  inputFrame(d);
  const placeholder = !d.el.label;
  textBox(d, labelOr(d, 'Enter text…'), {
    fit: 'wrap', align: 'left', baseline: 'top', size: 13, inset: 8, lineHeight: 16,
    italic: placeholder, color: placeholder ? '#aaa' : '#222',
  });
  for (const k of [4, 8, 12]) s.line(x + w - 3 - k, y + h - 3, x + w - 3, y + h - 3 - k, { stroke: '#ccc', strokeWidth: 1 });
}

/** A button's frame and its centred bold caption. */
function buttonFace(d: Drawn, fill: string, stroke: string, width: number, color: string, fallback: string): void {
  frame(d, { fill, stroke, width });
  textBox(d, labelOr(d, fallback), { fit: 'ellipsis', align: 'center', baseline: 'middle', size: 13, bold: true, color, inset: 8 });
}

const button = (d: Drawn): void =>
  buttonFace(d, d.selected ? '#d0e8fa' : '#e8e8e8', stateStroke(d.selected), 2.2, '#111', 'Button');

const primaryButton = (d: Drawn): void =>
  buttonFace(d, d.selected ? '#2e6baa' : '#3b82c4', d.selected ? SELECTION : '#1a5590', 2, '#fff', 'Submit');

function select(d: Drawn): void {
  inputFrame(d);
  textBox(d, labelOr(d, 'Choose…'), {
    box: { x: d.x, y: d.y, w: d.w - 20, h: d.h },
    fit: 'ellipsis', align: 'left', baseline: 'middle', size: 13, color: '#555', inset: 8,
  });
  fieldChevron(d, d.cy);
}

function checkbox(d: Drawn): void {
  const { s, x, cy } = d;
  sketchRect(s, x, cy - 8, 16, 16, { fill: '#fff', stroke: stateStroke(d.selected) });
  s.shape([[x + 4, cy], [x + 7, cy + 4], [x + 12, cy - 4]], { stroke: '#555', strokeWidth: 2 });
  s.text(labelOr(d, 'Option'), x + 23, cy, { size: 14, baseline: 'middle' });
}

function radio(d: Drawn): void {
  const { s, x, cy } = d;
  s.arc(s.jitter(x + 8, 0.5), s.jitter(cy, 0.5), 8, { fill: '#fff', stroke: stateStroke(d.selected), strokeWidth: 1.8 });
  s.arc(x + 8, cy, 4, { fill: '#555' });
  s.text(labelOr(d, 'Option'), x + 23, cy, { size: 14, baseline: 'middle' });
}

function toggleSwitch(d: Drawn): void {
  const { s, x, cy } = d;
  const on = attrBool(d.el, 'on');
  const r = Math.min(d.h, 28);
  const trackW = Math.min(d.w, 1.85 * r);
  sketchRect(s, x, cy - r / 2, trackW, r, {
    fill: on ? '#22c55e' : '#d4d4d8', stroke: on ? '#16a34a' : '#a1a1aa', width: 1.5, jitter: 0.6,
  });
  s.arc(on ? x + trackW - r / 2 : x + r / 2, cy, r / 2 - 3, { fill: '#fff', stroke: '#888', strokeWidth: 1 });
  if (d.el.label) s.text(d.el.label, x + trackW + 10, cy, { size: 13, baseline: 'middle' });
}

/** Where `v` lies between `lo` and `hi`, from 0 to 1; 0 for an empty range. */
const fraction = (v: number, lo: number, hi: number): number => (hi === lo ? 0 : clamp((v - lo) / (hi - lo), 0, 1));

const sliderRange = (el: Attributed): [number, number] => [attrNumber(el, 'min', 0), attrNumber(el, 'max', 100)];

/** Where a slider's knob sits along its track, from 0 to 1. */
export function sliderAt(el: Attributed): number {
  const [min, max] = sliderRange(el);
  return fraction(clamp(attrNumber(el, 'value', (min + max) / 2), min, max), min, max);
}

/** Where a range slider's two knobs sit along its track, from 0 to 1. */
export function rangeAt(el: Attributed): [number, number] {
  const [min, max] = sliderRange(el);
  const low = clamp(attrNumber(el, 'low', min + 0.3 * (max - min)), min, max);
  const high = clamp(attrNumber(el, 'high', min + 0.7 * (max - min)), low, max);
  return [fraction(low, min, max), fraction(high, min, max)];
}

/** A slider's track across the middle, blue between the fractions `from` and `to`. */
function sliderTrack(d: Drawn, from: number, to: number): void {
  const { s, x, w, cy } = d;
  s.rect(x, cy - 2, w, 4, { fill: '#e4e4e7' });
  if (to > from) s.rect(x + from * w, cy - 2, (to - from) * w, 4, { fill: '#3b82c4' });
}

const sliderKnob = (d: Drawn, at: number): void =>
  d.s.arc(d.x + at * d.w, d.cy, 8, { fill: '#fff', stroke: stateStroke(d.selected), strokeWidth: 2 });

function slider(d: Drawn): void {
  const at = sliderAt(d.el);
  sliderTrack(d, 0, at);
  sliderKnob(d, at);
}

function search(d: Drawn): void {
  const { s, x, cy } = d;
  inputFrame(d);
  s.arc(x + 12, cy - 2, 5, { stroke: '#888', strokeWidth: 1.5 });
  s.line(x + 15.5, cy + 1.5, x + 20, cy + 6, { stroke: '#888', strokeWidth: 1.5 });
  const typed = attrText(d.el, 'value') !== undefined;
  textBox(d, labelOr(d, 'Search…'), {
    box: { x: x + 28, y: d.y, w: d.w - 36, h: d.h },
    fit: 'ellipsis', align: 'left', baseline: 'middle', size: 13, italic: !typed, color: typed ? '#222' : '#aaa',
  });
}

const SEGMENTS = ['Day', 'Week', 'Month'];

function segmentedControl(d: Drawn): void {
  const { s, x, y, h, cy } = d;
  frame(d, { fill: '#f4f4f5', stroke: '#d4d4d8', width: 1, jitter: 0.5 });
  const items = attrList(d.el, 'items', SEGMENTS);
  const active = attrWhole(d.el, 'active', 0, 0, items.length - 1);
  const segW = (d.w - 4) / items.length;
  items.forEach((item, i) => {
    const on = i === active;
    const left = x + 2 + i * segW;
    if (on) sketchRect(s, left, y + 2, segW, h - 4, { fill: '#fff', stroke: '#bbb', width: 1, jitter: 0.4 });
    centredText(s, item, left + segW / 2, cy, { size: 12, bold: on, color: on ? '#222' : '#666' });
  });
}

const COMBO_ITEMS = ['Apple', 'Banana', 'Cherry'];

function combobox(d: Drawn): void {
  const { s, x, y, w, h } = d;
  const fieldH = Math.min(36, h);
  sketchRect(s, x, y, w, fieldH, { fill: FIELD_FILL, stroke: stateStroke(d.selected), width: 1.5 });
  s.text(labelOr(d, 'Type to search…'), x + 8, y + fieldH / 2, { size: 13, italic: true, color: '#aaa', baseline: 'middle' });
  fieldChevron(d, y + fieldH / 2);
  if (h <= fieldH + 20) return;
  sketchRect(s, x, y + fieldH + 2, w, h - fieldH - 2, { fill: '#fff', stroke: '#cbd5e1', width: 1 });
  attrList(d.el, 'items', COMBO_ITEMS).forEach((item, i) => {
    const rowY = y + fieldH + 6 + i * 28;
    if (rowY + 28 > y + h) return;
    if (i === 0) s.rect(x + 3, rowY, w - 6, 28, { fill: '#e0eefc' });
    s.text(item, x + 12, rowY + 14, { size: 13, color: '#222', baseline: 'middle' });
  });
}

function datePicker(d: Drawn): void {
  const { s, x, w, cy } = d;
  inputFrame(d);
  s.text(labelOr(d, '2026-03-15'), x + 12, cy, { size: 13, color: '#222', baseline: 'middle' });
  // A page of a wall calendar: its header band and two binder rings.
  const [gx, gy] = [x + w - 16, cy];
  const paint = { stroke: '#666', strokeWidth: 1.2 };
  s.rect(gx - 6, gy - 5, 12, 11, paint);
  s.line(gx - 6, gy - 2, gx + 6, gy - 2, paint);
  s.line(gx - 3, gy - 7, gx - 3, gy - 4, paint);
  s.line(gx + 3, gy - 7, gx + 3, gy - 4, paint);
}

function colorPicker(d: Drawn): void {
  const { s, x, y, h, cy } = d;
  const colour = attrString(d.el, 'color', labelOr(d, '#3b82c4'));
  inputFrame(d);
  s.rect(x + 4, y + 2, h - 4, h - 4, { fill: colour, stroke: '#888', strokeWidth: 1 });
  s.text(colour, x + h + 10, cy, { size: 13, color: '#222', baseline: 'middle', font: MONOSPACE });
}

function fileUpload(d: Drawn): void {
  const { s, x, y, w, h, cx, cy } = d;
  frame(d, { fill: '#f8fafc', stroke: stateStroke(d.selected), width: 1.5 });
  sketchRect(s, x + 6, y + 6, w - 12, h - 12, { fill: 'transparent', stroke: '#94a3b8', width: 1.5 });
  const base = cy - 6;
  for (const [dx, dy, r] of [[-10, 0, 7], [0, -6, 9], [10, 0, 7]] as const) s.arc(cx + dx, base + dy, r, { fill: '#cbd5e1' });
  s.rect(cx - 10, base, 20, 7, { fill: '#cbd5e1' });
  s.line(cx, base + 4, cx, base - 8, { stroke: '#fff', strokeWidth: 2 });
  chevron(s, cx, base - 6, 'up', 4, '#fff', 2);
  centredText(s, labelOr(d, 'Drag & drop files here'), cx, y + h - 16, { size: 12, color: '#666' });
}

/** The corners of a five-pointed star of outer radius `r` pointing up, the inner ones at 0.45 r. */
export function starPoints(cx: number, cy: number, r: number): [number, number][] {
  return Array.from({ length: 10 }, (_, i) => {
    const radius = i % 2 === 0 ? r : 0.45 * r;
    const angle = -Math.PI / 2 + (i * Math.PI) / 5;
    return [cx + radius * Math.cos(angle), cy + radius * Math.sin(angle)];
  });
}

function rating(d: Drawn): void {
  const { s, x, cy } = d;
  const max = attrWhole(d.el, 'max', 5, 1, 10);
  const filled = Math.floor(clamp(attrNumber(d.el, 'value', 4), 0, max));
  const size = Math.min(d.h, (d.w - 4 * (max - 1)) / max);
  for (let i = 0; i < max; i++) {
    const on = i < filled;
    s.shape(starPoints(x + i * (size + 4) + size / 2, cy, size / 2), {
      fill: on ? '#f59e0b' : '#fff', stroke: on ? '#b45309' : '#94a3b8', strokeWidth: 1.2, closed: true,
    });
  }
}

function otpInput(d: Drawn): void {
  const { s, x, cy } = d;
  const count = attrWhole(d.el, 'count', 6, 1, 10);
  const value = [...(attrText(d.el, 'value') ?? labelOr(d, '12'))];
  const size = Math.min(d.h, (d.w - 6 * (count - 1)) / count);
  for (let i = 0; i < count; i++) {
    const left = x + i * (size + 6);
    const char = value[i];
    sketchRect(s, left, cy - size / 2, size, size, {
      fill: '#fff', stroke: char === undefined ? stateStroke(d.selected) : SELECTION, width: char === undefined ? 1.2 : 2,
    });
    if (char !== undefined) centredText(s, char, left + size / 2, cy, { size: 0.55 * size, bold: true, font: MONOSPACE });
  }
}

const TAGS = ['design', 'wireframe'];

function tagInput(d: Drawn): void {
  const { s, x, w, cy } = d;
  inputFrame(d);
  let at = x + 8;
  for (const tag of attrList(d.el, 'tags', TAGS)) {
    const tagW = s.measureText(tag, { size: 11 }) + 22;
    if (at + tagW > x + w - 60) break;
    sketchRect(s, at, cy - 10, tagW, 20, { fill: '#e0eefc', stroke: '#3b82c4', width: 1, jitter: 0.4 });
    s.text(tag, at + 6, cy, { size: 11, color: '#1a5590', baseline: 'middle' });
    cross(s, at + tagW - 8, cy, 2.5, '#1a5590', 1);
    at += tagW + 4;
  }
  s.text('Add tag…', at, cy, { size: 12, italic: true, color: '#aaa', baseline: 'middle' });
}

/** A bar across (x, y) and, for "+", one down it too. */
function plusMinus(s: Surface, x: number, y: number, r: number, plus: boolean): void {
  s.line(x - r, y, x + r, y, { stroke: '#222', strokeWidth: 2 });
  if (plus) s.line(x, y - r, x, y + r, { stroke: '#222', strokeWidth: 2 });
}

function stepperInput(d: Drawn): void {
  const { s, x, y, w, h, cx, cy } = d;
  const stroke = { stroke: stateStroke(d.selected), width: 1.2 };
  sketchRect(s, x + h, y, w - 2 * h, h, { fill: '#fff', ...stroke });
  sketchRect(s, x, y, h, h, { fill: '#f1f5f9', ...stroke });
  sketchRect(s, x + w - h, y, h, h, { fill: '#f1f5f9', ...stroke });
  plusMinus(s, x + h / 2, cy, h / 5, false);
  plusMinus(s, x + w - h / 2, cy, h / 5, true);
  centredText(s, attrText(d.el, 'value') ?? labelOr(d, '12'), cx, cy, { size: 14, bold: true, color: '#222' });
}

function rangeSlider(d: Drawn): void {
  const [from, to] = rangeAt(d.el);
  sliderTrack(d, from, to);
  sliderKnob(d, from);
  sliderKnob(d, to);
}

export const FORM: Partial<Record<ElementType, Drawing>> = {
  input,
  textarea,
  button,
  'primary-button': primaryButton,
  select,
  checkbox,
  radio,
  switch: toggleSwitch,
  slider,
  search,
  'segmented-control': segmentedControl,
  combobox,
  'date-picker': datePicker,
  'color-picker': colorPicker,
  'file-upload': fileUpload,
  rating,
  'otp-input': otpInput,
  'tag-input': tagInput,
  'stepper-input': stepperInput,
  'range-slider': rangeSlider,
};
