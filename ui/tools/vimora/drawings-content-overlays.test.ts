// @vitest-environment node
// The content and overlay drawings: the texts they fall back to, how they
// read, clamp and reject attributes, and the cases a picture hides.
import { describe, expect, it } from 'vitest';
import { dictFrom } from '../../src/vimora/dict';
import { monthDays, paginationCells, tableGrid } from '../../src/vimora/render/drawings/content';
import { recordDrawing, type RecordOptions } from './recording';

const textsOf = (type: string, options: RecordOptions = {}) => recordDrawing(type, options).texts.map((t) => t.text);
const isBold = (font: string) => font.startsWith('bold');
const attrsOf = (attrs: Record<string, number | string>) => ({ attrs: dictFrom(Object.entries(attrs)) });

describe('default texts', () => {
  it.each([
    ['image', ['image']],
    ['video', ['video']],
    ['tabs', ['Tab 1', 'Tab 2', 'Tab 3', 'Tab content']],
    ['badge', ['Badge']],
    ['alert', ['ℹ', 'Alert message here']],
    ['chip', ['Chip']],
    ['code-block', ['function example() {', '  return true', '}']],
    ['accordion', ['Section title']],
    ['chat-bubble', ['Message']],
    ['kbd', ['⌘K']],
    ['quote', ['“', 'A short quote that wraps if needed.']],
    ['mention', ['@username']],
    ['ai-suggestion', ['✦', 'Apply suggestion', '[Tab]']],
    ['tooltip', ['Tooltip']],
    ['toast', ['Toast notification']],
  ])('%s with an empty label shows %j', (type, expected) => {
    expect(textsOf(type, { label: '' })).toEqual(expected);
  });

  it.each([
    ['avatar', []],
    ['carousel', []],
    ['presence-cursor', []],
    ['popover', ['Popover content goes here.']],
  ])('%s with an empty label draws no label', (type, expected) => {
    expect(textsOf(type, { label: '' })).toEqual(expected);
  });

  it('a given label replaces the default text', () => {
    expect(textsOf('mention', { label: 'ada' })).toEqual(['@ada']);
    expect(textsOf('code-block', { label: 'a()\nb()' })).toEqual(['a()', 'b()']);
    expect(textsOf('popover', { label: 'Title' })).toEqual(['Title', 'Popover content goes here.']);
  });
});

describe('attributes of the wrong kind, or not finite, draw as if unset', () => {
  it.each<[string, Record<string, number | string>]>([
    ['list', { items: 3 }],
    ['list', { items: '' }],
    ['table', { cols: 'many', rows: 'few', headers: 2, data: 5 }],
    ['tabs', { tabNames: 7, active: 'second' }],
    ['badge', { badgeColor: 5 }],
    ['progress', { progress: 'lots' }],
    ['progress', { progress: Number.NaN }],
    ['pagination', { total: 'ten', current: Number.POSITIVE_INFINITY }],
    ['alert', { alertColor: 3 }],
    ['chip', { chipColor: 1, closable: 'nope' }],
    ['code-block', { lang: 4 }],
    ['accordion', { expanded: 'maybe' }],
    ['chat-bubble', { side: 1, bubbleColor: 2, textColor: 3 }],
    ['calendar', { month: 'feb', year: 'next', selected: 'today' }],
    ['tree', { items: 0 }],
    ['stepper', { items: 1, current: 'x' }],
    ['carousel', { total: 'x', active: 'y' }],
    ['popover', { arrow: 9 }],
    ['status-dot', { status: 1 }],
    ['notification-bell', { count: 'many' }],
    ['presence-cursor', { cursorColor: 0 }],
    ['dropdown-menu', { items: 5 }],
    ['tooltip', { arrow: 'diagonal' }],
    ['toast', { variant: 2 }],
    ['skeleton', { lines: 'x' }],
  ])('%s with %j', (type, attrs) => {
    expect(recordDrawing(type, { attrs })).toEqual(recordDrawing(type));
  });
});

describe('numbers outside their range draw as the nearest bound', () => {
  it.each<[string, Record<string, number>, Record<string, number>]>([
    ['tabs', { active: 9 }, { active: 2 }],
    ['tabs', { active: -3 }, { active: 0 }],
    ['tabs', { active: 1.8 }, { active: 1 }],
    ['progress', { progress: 150 }, { progress: 100 }],
    ['progress', { progress: -5 }, { progress: 0 }],
    ['pagination', { total: 5, current: 99 }, { total: 5, current: 5 }],
    ['pagination', { total: 0, current: 0 }, { total: 1, current: 1 }],
    ['table', { cols: 500, rows: 2 }, { cols: 100, rows: 2 }],
    ['table', { rows: 0 }, { rows: 1 }],
    ['calendar', { month: 13 }, { month: 12 }],
    ['calendar', { month: -4 }, { month: 1 }],
    ['stepper', { current: 9 }, { current: 3 }],
    ['stepper', { current: -1 }, { current: 0 }],
    ['carousel', { total: 50, active: 30 }, { total: 12, active: 11 }],
    ['carousel', { total: 0, active: -2 }, { total: 1, active: 0 }],
    ['skeleton', { lines: 40 }, { lines: 12 }],
    ['skeleton', { lines: 0 }, { lines: 1 }],
  ])('%s with %j', (type, attrs, bound) => {
    expect(recordDrawing(type, { attrs, h: 400 })).toEqual(recordDrawing(type, { attrs: bound, h: 400 }));
  });

  it('progress prints the clamped value', () => {
    expect(textsOf('progress')).toEqual(['60%']);
    expect(textsOf('progress', { attrs: { progress: 150 } })).toEqual(['100%']);
  });
});

describe('pagination', () => {
  it.each([
    [20, 10, '‹ 1 … 9 10 11 … 20 ›'],
    [5, 3, '‹ 1 2 3 4 5 ›'],
    [7, 7, '‹ 1 2 3 4 5 6 7 ›'],
    [10, 2, '‹ 1 2 3 … 10 ›'],
    [20, 1, '‹ 1 2 … 20 ›'],
    [20, 3, '‹ 1 2 3 4 … 20 ›'],
    [20, 4, '‹ 1 … 3 4 5 … 20 ›'],
    [20, 17, '‹ 1 … 16 17 18 … 20 ›'],
    [20, 18, '‹ 1 … 17 18 19 20 ›'],
    [20, 20, '‹ 1 … 19 20 ›'],
    [1, 1, '‹ 1 ›'],
  ])('total %i, current %i: %s', (total, current, cells) => {
    expect(paginationCells(total, current).join(' ')).toBe(cells);
  });

  it('draws those cells with the current page alone bold and white', () => {
    const { texts } = recordDrawing('pagination', { attrs: { total: 20, current: 10 }, w: 360 });
    expect(texts.map((t) => t.text).join(' ')).toBe('‹ 1 … 9 10 11 … 20 ›');
    expect(texts.filter((t) => isBold(t.font)).map((t) => [t.text, t.color])).toEqual([['10', '#ffffff']]);
  });
});

describe('table', () => {
  const grid = (attrs: Record<string, number | string>) => {
    const { cols, rows, cell } = tableGrid(attrsOf(attrs));
    return Array.from({ length: rows }, (_, r) => Array.from({ length: cols }, (_, c) => cell(r, c)));
  };

  it('takes its size from cols and rows, else the data, else the headers, else 3 × 4', () => {
    expect(grid({ data: 'a|b|c; d|e|f' })).toEqual([['Col 1', 'Col 2', 'Col 3'], ['a', 'b', 'c'], ['d', 'e', 'f']]);
    expect(grid({ data: 'a;b|c|d;', headers: 'X|Y' })).toEqual([['X', 'Y', 'Col 3'], ['a', '', ''], ['b', 'c', 'd']]);
    expect(grid({ headers: 'Name|Age|City|Zip' }).map((row) => row.length)).toEqual([4, 4, 4, 4]);
    expect(grid({ data: 'a|b', cols: 1, rows: 4 })).toEqual([['Col 1'], ['a'], [''], ['']]);
  });

  it('without data shows placeholder cells', () => {
    expect(grid({})).toEqual([
      ['Col 1', 'Col 2', 'Col 3'],
      ['● Item', 'Value', '···'],
      ['● Item', '···', '···'],
      ['···', '···', '···'],
    ]);
  });

  it('draws two data rows of three cells as three columns under a bold header', () => {
    const { texts } = recordDrawing('table', { attrs: { data: 'a|b|c;d|e|f' } });
    expect(texts.filter((t) => isBold(t.font)).map((t) => t.text)).toEqual(['Col 1', 'Col 2', 'Col 3']);
    expect(texts.filter((t) => !isBold(t.font)).map((t) => t.text).sort()).toEqual(['a', 'b', 'c', 'd', 'e', 'f']);
    expect(new Set(texts.filter((t) => !isBold(t.font)).map((t) => t.y)).size).toBe(2);
  });
});

describe('calendar', () => {
  it.each([
    [2024, 2, 4, 29],
    [2023, 2, 3, 28],
    [2026, 1, 4, 31],
    [1900, 2, 4, 28],
    [2000, 2, 2, 29],
  ])('%i-%i starts on weekday %i and has %i days', (year, month, first, days) => {
    expect(monthDays(year, month)).toEqual({ first, days });
  });

  it.each([[50, 3], [99, 2], [1, 12]])('year %i is itself, repeating 400 years on (month %i)', (year, month) => {
    expect(monthDays(year, month)).toEqual(monthDays(year + 400, month));
    expect(monthDays(year, month)).not.toEqual(monthDays(year + 1900, month));
  });

  it('draws February 2024 from Thursday to the 29th, the selected day bold on a disc', () => {
    const { texts, fills } = recordDrawing('calendar', { attrs: { month: 2, year: 2024, selected: 14 } });
    const [title, ...rest] = texts;
    const initials = rest.slice(0, 7);
    const days = rest.slice(7);
    expect(title?.text).toBe('February 2024');
    expect(days.map((t) => t.text)).toEqual(Array.from({ length: 29 }, (_, i) => String(i + 1)));
    expect(days[0]?.x).toBe(initials[4]?.x);
    expect(days.filter((t) => isBold(t.font)).map((t) => [t.text, t.color])).toEqual([['14', '#ffffff']]);
    expect(fills).toContain('#3b82c4');
  });

  it('marks no day when the selected day is not in the month', () => {
    const { texts, fills } = recordDrawing('calendar', { attrs: { month: 2, year: 2024, selected: 30 } });
    expect(texts.slice(8).some((t) => isBold(t.font))).toBe(false);
    expect(fills).not.toContain('#3b82c4');
  });
});

describe('counts and indexes', () => {
  it.each([
    [{}, 0],
    [{ active: 2 }, 2],
    [{ tabNames: 'A|B', active: 5 }, 1],
  ])('tabs with %j draw tab %i active', (attrs, active) => {
    const tabs = recordDrawing('tabs', { attrs }).texts.slice(0, -1);
    expect(tabs.map((t) => isBold(t.font))).toEqual(tabs.map((_, i) => i === active));
  });

  it.each([
    [3, '✓✓✓4'],
    [1, '✓234'],
    [0, '1234'],
  ])('stepper current %i marks the steps before it with ticks', (current, marks) => {
    const { texts } = recordDrawing('stepper', { attrs: { current } });
    expect(texts.filter((t) => t.font.includes('13px')).map((t) => t.text).join('')).toBe(marks);
  });

  it.each([
    [{}, 5, 0],
    [{ total: 3, active: 2 }, 3, 2],
    [{ total: 50, active: 30 }, 12, 11],
  ])('carousel %j draws %i dots with dot %i active', (attrs, total, active) => {
    const dots = recordDrawing('carousel', { attrs }).fills.filter((f) => f === '#222222' || f === '#cbd5e1');
    expect(dots).toHaveLength(total);
    expect(dots.indexOf('#222222')).toBe(active);
  });

  it.each([
    [{}, 80, 3],
    [{ lines: 40 }, 400, 12],
    [{ lines: 12 }, 80, 6],
  ])('skeleton %j in %i px draws %i bars that fit', (attrs, h, bars) => {
    expect(recordDrawing('skeleton', { attrs, h }).fills.filter((f) => f === '#e4e4e7')).toHaveLength(bars);
  });

  it.each([
    [140, ['Edit', 'Duplicate', 'Delete']],
    [70, ['Edit', 'Duplicate']],
    [30, []],
  ])('dropdown-menu %i px high draws the rows that fit', (h, items) => {
    expect(textsOf('dropdown-menu', { h })).toEqual(items);
  });

  it.each([
    [140, 4],
    [56, 2],
    [20, 1],
  ])('code-block %i px high shows at most %i lines', (h, lines) => {
    expect(textsOf('code-block', { label: 'a\nb\nc\nd', h })).toEqual(['a', 'b', 'c', 'd'].slice(0, lines));
  });

  it('tree rows past the bottom are skipped', () => {
    expect(textsOf('tree', { h: 60 })).toEqual(['▸', 'src', '▸', 'components']);
  });
});

describe('menus, status and badges', () => {
  it('dropdown-menu draws Delete red in any case and --- as a separator line', () => {
    const { texts, strokes } = recordDrawing('dropdown-menu', { attrs: { items: 'Open|---|DELETE|delete me' } });
    expect(texts.map((t) => [t.text, t.color])).toEqual([['Open', '#222222'], ['DELETE', '#dc2626'], ['delete me', '#222222']]);
    expect(strokes).toContain('#e4e4e7');
    expect(recordDrawing('dropdown-menu', { attrs: { items: 'Open|Close' } }).strokes).not.toContain('#e4e4e7');
  });

  it.each([
    [{}, '3'],
    [{ count: 99 }, '99'],
    [{ count: 100 }, '99+'],
    [{ count: 150 }, '99+'],
  ])('notification-bell %j shows %s', (attrs, shown) => {
    expect(textsOf('notification-bell', { attrs })).toEqual([shown]);
  });

  it.each([0, -2])('notification-bell with count %i has no badge', (count) => {
    const { texts, fills } = recordDrawing('notification-bell', { attrs: { count } });
    expect(texts).toEqual([]);
    expect(fills).not.toContain('#dc2626');
  });

  it.each([
    ['', {}, '#22c55e'],
    ['away', {}, '#f59e0b'],
    ['away', { status: 'offline' }, '#94a3b8'],
    ['', { status: 'busy' }, '#dc2626'],
    ['', { status: 'dancing' }, '#22c55e'],
  ])('status-dot labelled %j with %j is %s', (label, attrs, colour) => {
    expect(recordDrawing('status-dot', { label, attrs }).fills).toEqual([colour]);
  });

  it.each([
    [{}, '#1f2937', '#60a5fa'],
    [{ variant: 'success' }, '#14532d', '#22c55e'],
    [{ variant: 'warn' }, '#78350f', '#f59e0b'],
    [{ variant: 'error' }, '#7f1d1d', '#ef4444'],
    [{ variant: 'fatal' }, '#1f2937', '#60a5fa'],
  ])('toast %j has background %s and icon %s', (attrs, background, icon) => {
    expect(recordDrawing('toast', { attrs }).fills).toEqual([background, icon]);
  });
});

describe('colours and switches', () => {
  it.each([
    [{}, '#f4f4f5', '#d4d4d8', '#222222'],
    [{ side: 'right' }, '#3b82c4', '#1a5590', '#ffffff'],
    [{ side: 'middle' }, '#f4f4f5', '#d4d4d8', '#222222'],
    [{ side: 'right', bubbleColor: '#fef08a', textColor: '#000' }, '#fef08a', '#1a5590', '#000000'],
  ])('chat-bubble %j: fill %s, outline %s, text %s', (attrs, fill, stroke, text) => {
    const { fills, strokes, texts } = recordDrawing('chat-bubble', { attrs });
    expect(new Set(fills)).toEqual(new Set([fill]));
    expect(new Set(strokes)).toEqual(new Set([stroke]));
    expect(texts.map((t) => t.color)).toEqual([text]);
  });

  it.each([
    ['yes', true],
    ['1', true],
    [2, true],
    ['false', false],
    [0, false],
  ])('chip closable=%j draws the × %s', (closable, drawn) => {
    expect(recordDrawing('chip', { attrs: { closable } }).strokes.includes('#666666')).toBe(drawn);
  });

  it.each([
    [{ expanded: 'true' }, 80, true],
    [{ expanded: '' }, 80, true],
    [{ expanded: 'true' }, 40, false],
    [{}, 80, false],
  ])('accordion %j at %i px shows its panel: %s', (attrs, h, open) => {
    expect(textsOf('accordion', { attrs, h }).includes('Section content…')).toBe(open);
  });

  it('alert tints and outlines in its colour, in whatever form it is given', () => {
    const { fills, strokes, texts } = recordDrawing('alert', { attrs: { alertColor: 'red' } });
    expect(fills).toEqual(['#ff0000']);
    expect(new Set(strokes)).toEqual(new Set(['#ff0000']));
    expect(texts[0]?.color).toBe('#ff0000');
  });

  it('kbd text shrinks with a short key but never above 13 px', () => {
    expect(recordDrawing('kbd', { h: 16 }).texts[0]?.font).toMatch(/^bold 8\.8px /);
    expect(recordDrawing('kbd', { h: 60 }).texts[0]?.font).toMatch(/^bold 13px /);
  });

  it('tree indents by depth and marks files apart from folders', () => {
    const { texts } = recordDrawing('tree', { attrs: { items: 'src|/lib|//a.ts' } });
    expect(texts.map((t) => [t.text, t.x, t.color])).toEqual([
      ['▸', 18, '#666666'], ['src', 34, '#222222'],
      ['▸', 34, '#666666'], ['lib', 50, '#222222'],
      ['◦', 50, '#94a3b8'], ['a.ts', 66, '#222222'],
    ]);
  });

  it('presence-cursor draws its name tag only with a label', () => {
    const tagged = recordDrawing('presence-cursor', { label: 'Ada', attrs: { cursorColor: '#8b5cf6' } });
    expect(tagged.fills).toEqual(['#8b5cf6', '#8b5cf6']);
    expect(tagged.texts.map((t) => [t.text, t.color])).toEqual([['Ada', '#ffffff']]);
    expect(recordDrawing('presence-cursor', { label: '' }).fills).toEqual(['#dc2626']);
  });
});
