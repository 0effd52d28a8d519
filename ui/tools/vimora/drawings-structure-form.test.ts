// @vitest-environment node
// The structure and form drawings: the texts they fall back to, how they
// read, clamp and reject attributes, and the cases a picture hides.
import { describe, expect, it } from 'vitest';
import { dictFrom } from '../../src/vimora/dict';
import { rangeAt, sliderAt, starPoints } from '../../src/vimora/render/drawings/form';
import { recordDrawing, type RecordOptions } from './recording';

const textsOf = (type: string, options: RecordOptions = {}) => recordDrawing(type, options).texts.map((t) => t.text);
const isBold = (font: string) => font.startsWith('bold');
const attrsOf = (attrs: Record<string, number | string>) => ({ attrs: dictFrom(Object.entries(attrs)) });
const count = (colours: string[], colour: string) => colours.filter((c) => c === colour).length;

describe('default texts', () => {
  it.each([
    ['modal', ['Modal Title', '✕']],
    ['navbar', ['Brand', 'Home', 'About', 'Contact']],
    ['heading', ['Heading']],
    ['label', ['Text label']],
    ['breadcrumb', ['Home', '/', 'Products', '/', 'Detail']],
    ['input', ['placeholder…']],
    ['textarea', ['Enter text…']],
    ['button', ['Button']],
    ['primary-button', ['Submit']],
    ['select', ['Choose…']],
    ['checkbox', ['Option']],
    ['radio', ['Option']],
    ['search', ['Search…']],
    ['segmented-control', ['Day', 'Week', 'Month']],
    ['combobox', ['Type to search…']],
    ['date-picker', ['2026-03-15']],
    ['color-picker', ['#3b82c4']],
    ['file-upload', ['Drag & drop files here']],
    ['otp-input', ['1', '2']],
    ['tag-input', ['design', 'wireframe', 'Add tag…']],
    ['stepper-input', ['12']],
  ])('%s with an empty label shows %j', (type, expected) => {
    expect(textsOf(type, { label: '' })).toEqual(expected);
  });

  it.each([
    ['box', []],
    ['card', []],
    ['divider', []],
    ['sidebar', ['Home', 'Inbox', 'Settings']],
    ['switch', []],
    ['slider', []],
    ['rating', []],
    ['range-slider', []],
  ])('%s with an empty label draws no label', (type, expected) => {
    expect(textsOf(type, { label: '' })).toEqual(expected);
  });

  it('a given label replaces the default text', () => {
    expect(textsOf('breadcrumb', { label: ' a /b/ ' })).toEqual(['a', '/', 'b', '/', '']);
    expect(textsOf('sidebar', { label: 'Nav' })).toEqual(['Nav', 'Home', 'Inbox', 'Settings']);
    expect(textsOf('switch', { label: 'Wi-Fi' })).toEqual(['Wi-Fi']);
    expect(textsOf('color-picker', { label: 'teal' })).toEqual(['teal']);
    expect(textsOf('otp-input', { label: '90210' })).toEqual(['9', '0', '2', '1', '0']);
  });

  it('a placeholder is italic grey, a typed text upright and dark', () => {
    const style = (type: string, options: RecordOptions) =>
      recordDrawing(type, options).texts.map((t) => [t.font.includes('italic'), t.color]);
    expect(style('textarea', { label: '' })).toEqual([[true, '#aaaaaa']]);
    expect(style('textarea', { label: 'Notes' })).toEqual([[false, '#222222']]);
    expect(style('search', { label: 'cats' })).toEqual([[true, '#aaaaaa']]);
    expect(style('search', { label: 'cats', attrs: { value: 'cats' } })).toEqual([[false, '#222222']]);
    expect(style('search', { label: 'cats', attrs: { value: 7 } })).toEqual([[false, '#222222']]);
  });
});

describe('attributes of the wrong kind, or not finite, draw as if unset', () => {
  it.each<[string, Record<string, number | string>]>([
    ['navbar', { items: 3 }],
    ['navbar', { items: '' }],
    ['sidebar', { items: 5, active: 'first', collapsed: 'maybe' }],
    ['heading', { fontSize: 'big' }],
    ['label', { fontSize: Number.NaN }],
    ['switch', { on: 'maybe' }],
    ['search', { value: Number.NaN }],
    ['segmented-control', { items: 1, active: 'x' }],
    ['combobox', { items: 2 }],
    ['color-picker', { color: 5 }],
    ['rating', { max: 'x', value: 'y' }],
    ['otp-input', { count: 'x', value: Number.POSITIVE_INFINITY }],
    ['tag-input', { tags: 3 }],
    ['stepper-input', { value: Number.NaN }],
  ])('%s with %j', (type, attrs) => {
    expect(recordDrawing(type, { attrs, h: 200 })).toEqual(recordDrawing(type, { h: 200 }));
  });
});

describe('numbers outside their range draw as the nearest bound', () => {
  it.each<[string, Record<string, number>, Record<string, number>]>([
    ['sidebar', { active: 5 }, { active: 2 }],
    ['sidebar', { active: -3 }, { active: -1 }],
    ['segmented-control', { active: 9 }, { active: 2 }],
    ['segmented-control', { active: -3 }, { active: 0 }],
    ['rating', { max: 50 }, { max: 10 }],
    ['rating', { max: 0 }, { max: 1 }],
    ['rating', { value: 9 }, { value: 5 }],
    ['rating', { value: -2 }, { value: 0 }],
    ['otp-input', { count: 40 }, { count: 10 }],
    ['otp-input', { count: -1 }, { count: 1 }],
  ])('%s with %j', (type, attrs, bound) => {
    expect(recordDrawing(type, { attrs, w: 400, h: 200 })).toEqual(recordDrawing(type, { attrs: bound, w: 400, h: 200 }));
  });
});

describe('sliders', () => {
  it.each<[Record<string, number | string>, number]>([
    [{}, 0.5],
    [{ value: 25 }, 0.25],
    [{ value: 500 }, 1],
    [{ value: -5 }, 0],
    [{ min: 10, max: 20, value: 12 }, 0.2],
    [{ min: 10, max: 20 }, 0.5],
    [{ min: 5, max: 5, value: 5 }, 0],
    [{ value: 'half' }, 0.5],
  ])('a slider with %j sits at %d', (attrs, at) => {
    expect(sliderAt(attrsOf(attrs))).toBeCloseTo(at);
  });

  it.each<[Record<string, number | string>, [number, number]]>([
    [{}, [0.3, 0.7]],
    [{ min: 0, max: 10, low: 2, high: 9 }, [0.2, 0.9]],
    [{ low: -5, high: 500 }, [0, 1]],
    [{ low: 80, high: 40 }, [0.8, 0.8]],
    [{ min: 100, max: 200 }, [0.3, 0.7]],
    [{ low: 90 }, [0.9, 0.9]],
    [{ low: 'x', high: Number.NaN }, [0.3, 0.7]],
  ])('a range slider with %j sits at %j', (attrs, [from, to]) => {
    const [low, high] = rangeAt(attrsOf(attrs));
    expect(low).toBeCloseTo(from);
    expect(high).toBeCloseTo(to);
  });

  it('fills the track up to the knob, and nothing at the start', () => {
    expect(recordDrawing('slider').fills).toContain('#3b82c4');
    expect(recordDrawing('slider', { attrs: { value: 0 } }).fills).not.toContain('#3b82c4');
    expect(recordDrawing('range-slider', { attrs: { low: 50, high: 50 } }).fills).not.toContain('#3b82c4');
  });
});

describe('buttons', () => {
  it.each([
    ['button', '', 'Button'],
    ['primary-button', '', 'Submit'],
    ['button', 'OK', 'OK'],
  ])('%s labelled %j reads %j', (type, label, text) => {
    expect(textsOf(type, { label })).toEqual([text]);
  });

  it('cuts a label too long for a 120-wide button with an ellipsis', () => {
    const [text] = textsOf('button', { label: 'Save all the changes and publish them', w: 120 });
    expect(text).toMatch(/^Save .*…$/);
  });

  it('centres its caption in bold', () => {
    const [text] = recordDrawing('primary-button', { w: 140, h: 36 }).texts;
    expect([text?.x, text?.y, isBold(text?.font ?? ''), text?.color]).toEqual([80, 28, true, '#ffffff']);
  });
});

describe('switch', () => {
  it.each<[number | string | undefined, boolean]>([
    [undefined, false],
    ['yes', true],
    ['true', true],
    ['1', true],
    ['', true],
    [2, true],
    [0, false],
    ['no', false],
    ['false', false],
  ])('on=%j is drawn on: %s', (on, isOn) => {
    const { fills } = recordDrawing('switch', { attrs: on === undefined ? {} : { on } });
    expect(fills[0]).toBe(isOn ? '#22c55e' : '#d4d4d8');
  });
});

describe('rating', () => {
  it.each<[Record<string, number>, number, number]>([
    [{}, 4, 1],
    [{ value: 2.7 }, 2, 3],
    [{ value: 0 }, 0, 5],
    [{ max: 3, value: 5 }, 3, 0],
    [{ max: 7.9, value: 7 }, 7, 0],
  ])('with %j fills %i stars and leaves %i empty', (attrs, filled, empty) => {
    const { fills } = recordDrawing('rating', { attrs, w: 400 });
    expect([count(fills, '#f59e0b'), count(fills, '#ffffff')]).toEqual([filled, empty]);
  });

  it('draws stars with five points of radius r around five inner corners of radius 0.45 r', () => {
    const radii = starPoints(10, 20, 8).map(([x, y]) => Math.hypot(x - 10, y - 20));
    expect(radii.map((r) => Math.round(r * 100) / 100)).toEqual([8, 3.6, 8, 3.6, 8, 3.6, 8, 3.6, 8, 3.6]);
    expect(starPoints(10, 20, 8)[0]).toEqual([10, 12]);
  });
});

describe('sidebar', () => {
  const rows = (options: RecordOptions) =>
    recordDrawing('sidebar', { label: '', ...options }).texts.map((t) => [t.text, isBold(t.font), t.color]);

  it.each<[Record<string, number | string>, string | undefined]>([
    [{}, 'Home'],
    [{ active: 1 }, 'Inbox'],
    [{ active: 5 }, 'Settings'],
    [{ active: -1 }, undefined],
    [{ active: -3 }, undefined],
  ])('with %j highlights %s', (attrs, active) => {
    const { texts, fills } = recordDrawing('sidebar', { label: '', attrs });
    expect(texts.filter((t) => isBold(t.font)).map((t) => t.text)).toEqual(active === undefined ? [] : [active]);
    expect(count(fills, '#e0eefc')).toBe(active === undefined ? 0 : 1);
    expect(count(fills, '#3b82c4')).toBe(active === undefined ? 0 : 1);
  });

  it('colours the active row blue and the others grey', () => {
    expect(rows({ attrs: { active: 1 } })).toEqual([['Home', false, '#444444'], ['Inbox', true, '#1a5590'], ['Settings', false, '#444444']]);
  });

  it('keeps only the bullets when collapsed', () => {
    const { texts, fills } = recordDrawing('sidebar', { label: 'Nav', attrs: { collapsed: 'true' } });
    expect(texts.map((t) => t.text)).toEqual(['Nav']);
    expect(count(fills, '#a1a1aa') + count(fills, '#3b82c4')).toBe(3);
  });

  it('starts its rows below the label and skips those that pass the bottom', () => {
    const items = 'a|b|c|d|e';
    const tops = (label: string, h: number) => recordDrawing('sidebar', { label, attrs: { items }, h }).texts.map((t) => [t.text, t.y]);
    // Rows from y+12 (y+38 under a label) at a pitch of 32, each 28 high.
    expect(tops('', 104)).toEqual([['a', 36], ['b', 68], ['c', 100]]);
    expect(tops('', 103)).toEqual([['a', 36], ['b', 68]]);
    expect(tops('Nav', 103)).toEqual([['Nav', 24], ['a', 62], ['b', 94]]);
  });
});

describe('navbar', () => {
  it('lines its items up from the right edge, in order, the brand at the left', () => {
    const { texts } = recordDrawing('navbar', { label: 'Acme', attrs: { items: 'One|Two|Three' }, w: 600 });
    const [brand, ...items] = texts;
    expect([brand?.text, brand?.x, isBold(brand?.font ?? ''), brand?.color]).toEqual(['Acme', 22, true, '#ffffff']);
    expect(items.map((t) => t.text)).toEqual(['One', 'Two', 'Three']);
    const xs = items.map((t) => t.x);
    expect(xs).toEqual([...xs].sort((a, b) => a - b));
    expect(xs[2]).toBeGreaterThan(540);
    expect(xs[2]).toBeLessThan(600);
    expect(items.every((t) => t.color === '#cccccc')).toBe(true);
  });
});

describe('breadcrumb', () => {
  it('draws earlier parts as links, the last one dark, with grey slashes between', () => {
    const { texts } = recordDrawing('breadcrumb', { label: 'A / B / C' });
    expect(texts.map((t) => [t.text, t.color])).toEqual([
      ['A', '#4a90d9'], ['/', '#aaaaaa'], ['B', '#4a90d9'], ['/', '#aaaaaa'], ['C', '#333333'],
    ]);
    expect(texts[0]?.x).toBe(14);
    const xs = texts.map((t) => t.x);
    expect(xs).toEqual([...xs].sort((a, b) => a - b));
  });
});

describe('text sizes and colours', () => {
  it.each<[string, Record<string, number | string>, string]>([
    ['heading', {}, 'bold 22px'],
    ['heading', { fontSize: 30 }, 'bold 30px'],
    ['label', {}, '15px'],
    ['label', { fontSize: 11 }, '11px'],
  ])('%s with %j is drawn in %s', (type, attrs, font) => {
    const [text] = recordDrawing(type, { attrs, w: 600, h: 60 }).texts;
    expect(text?.font.startsWith(font)).toBe(true);
  });

  it('a selected label turns blue and gets an outline; a heading only the outline', () => {
    const label = recordDrawing('label', { selected: true });
    expect(label.texts.map((t) => t.color)).toEqual(['#4a90d9']);
    expect(recordDrawing('label').texts.map((t) => t.color)).toEqual(['#222222']);
    expect(recordDrawing('heading', { selected: true }).texts.map((t) => t.color)).toEqual(['#111111']);
    expect(count(label.strokes, '#4a90d9')).toBeGreaterThan(count(recordDrawing('label').strokes, '#4a90d9'));
  });

  it('a box label wraps to at most two lines, cut with an ellipsis', () => {
    const texts = textsOf('box', { label: 'one two three four five six seven eight nine ten eleven twelve', w: 100, h: 120 });
    expect(texts).toHaveLength(2);
    expect(texts[1]).toMatch(/…$/);
  });

  it('a card adds a grey rule under its title', () => {
    expect(count(recordDrawing('card').strokes, '#cccccc')).toBe(1);
    expect(count(recordDrawing('box').strokes, '#cccccc')).toBe(0);
  });
});

describe('values in fields', () => {
  it.each<[string, RecordOptions, string[]]>([
    ['color-picker', { label: 'teal', attrs: { color: '#e94560' } }, ['#e94560']],
    ['stepper-input', { label: '3', attrs: { value: 42 } }, ['42']],
    ['stepper-input', { label: '3', attrs: { value: 'many' } }, ['many']],
    ['stepper-input', { label: '3' }, ['3']],
    ['otp-input', { label: '99', attrs: { value: 'A7' } }, ['A', '7']],
    ['otp-input', { attrs: { value: 4096 } }, ['4', '0', '9', '6']],
    ['otp-input', { attrs: { count: 3, value: '123456' } }, ['1', '2', '3']],
  ])('%s with %j shows %j', (type, options, texts) => {
    expect(textsOf(type, options)).toEqual(texts);
  });

  it('marks the OTP boxes that hold a character', () => {
    const { strokes } = recordDrawing('otp-input', { attrs: { count: 4, value: '12' } });
    // Each box is a stroked rectangle plus a fainter pass along its top.
    expect(count(strokes, '#4a90d9')).toBe(4);
    expect(count(strokes, '#444444')).toBe(4);
  });
});

describe('lists in fields', () => {
  it('a combobox opens a list below its field when it is tall enough', () => {
    const items = 'Red|Green|Blue|Cyan';
    expect(textsOf('combobox', { label: '', attrs: { items }, h: 56 })).toEqual(['Type to search…']);
    // A 140-high box: the field (36), a gap (2) and a list holding three rows of 28.
    const { texts, fills } = recordDrawing('combobox', { label: '', attrs: { items }, h: 140 });
    expect(texts.map((t) => t.text)).toEqual(['Type to search…', 'Red', 'Green', 'Blue']);
    expect(count(fills, '#e0eefc')).toBe(1);
  });

  it('a tag input stops before a tag would reach the last 60 px', () => {
    const tags = 'alpha|beta|gamma|delta|epsilon|zeta';
    const all = textsOf('tag-input', { attrs: { tags }, w: 2000 });
    const some = textsOf('tag-input', { attrs: { tags }, w: 260 });
    expect(all).toEqual(['alpha', 'beta', 'gamma', 'delta', 'epsilon', 'zeta', 'Add tag…']);
    expect(some.length).toBeLessThan(all.length);
    expect(some).toEqual([...all.slice(0, some.length - 1), 'Add tag…']);
  });

  it('a segmented control makes only the active segment bold', () => {
    const { texts } = recordDrawing('segmented-control', { attrs: { items: 'A|B|C|D', active: 2 } });
    expect(texts.map((t) => [t.text, isBold(t.font)])).toEqual([['A', false], ['B', false], ['C', true], ['D', false]]);
  });
});
