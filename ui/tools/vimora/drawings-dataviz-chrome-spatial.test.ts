// @vitest-environment node
// The chart, chrome and spatial drawings: the texts they fall back to, how
// they read, clamp and reject attributes, and the cases a picture hides.
import { describe, expect, it } from 'vitest';
import { dictFrom } from '../../src/vimora/dict';
import { drawn } from '../../src/vimora/render/drawing';
import { DRAWINGS } from '../../src/vimora/render/drawings';
import { barShare, ganttTasks } from '../../src/vimora/render/drawings/dataviz';
import { Surface } from '../../src/vimora/render/surface';
import { nodeCanvas, nodePaths } from './nodeCanvas';
import { recordDrawing, type RecordOptions } from './recording';

const textsOf = (type: string, options: RecordOptions = {}) => recordDrawing(type, options).texts.map((t) => t.text);
const count = (colours: string[], colour: string) => colours.filter((c) => c === colour).length;

describe('default texts', () => {
  it.each([
    ['status-bar', ['9:41']],
    ['fab', ['+']],
    ['app-icon', ['A']],
    ['terminal', ['$ pnpm test', '✓ 156 passed', '$ ']],
    ['passthrough-frame', ['PASSTHROUGH']],
    ['code-diff', ['-', 'function old() {}', '+', 'function newer() {', '+', '  return true', '+', '}', '  // unchanged']],
  ])('%s with an empty label shows %j', (type, expected) => {
    expect(textsOf(type, { label: '' })).toEqual(expected);
  });

  it('browser-frame shows a placeholder address after the padlock', () => {
    expect(textsOf('browser-frame', { label: '' }).at(-1)).toBe('🔒 https://example.com');
    expect(textsOf('browser-frame', { label: 'a.org/b' }).at(-1)).toBe('🔒 a.org/b');
  });

  it.each(['map', 'window-frame', 'glass-window', 'volumetric-scene', 'voice-input', 'chart-bar', 'phone-frame'])(
    '%s draws no text with an empty label',
    (type) => {
      expect(textsOf(type, { label: '' })).toEqual([]);
    },
  );

  it.each([
    ['map', 'bold 12px', '#222222'],
    ['window-frame', 'bold 12px', '#444444'],
    ['glass-window', 'bold 14px', '#222222'],
    ['volumetric-scene', 'italic 12px', '#cbd5e1'],
    ['voice-input', 'bold 11px', '#94a3b8'],
  ])('%s draws a given label in %s %s', (type, font, colour) => {
    const { texts } = recordDrawing(type, { label: 'Here' });
    expect(texts.map((t) => [t.text, t.font.startsWith(font), t.color])).toEqual([['Here', true, colour]]);
  });
});

describe('attributes of the wrong kind, or not finite, draw as if unset', () => {
  it.each<[string, Record<string, number | string>]>([
    ['chart-bar', { data: 'a,b' }],
    ['chart-line', { data: ',,' }],
    ['chart-donut', { data: 'x' }],
    ['chart-area', { data: 'Infinity,NaN' }],
    ['chart-sparkline', { data: '' }],
    ['gantt', { total: 'eight', tasks: 4 }],
    ['gantt', { total: Number.POSITIVE_INFINITY, tasks: '' }],
    ['heatmap', { cols: 'many', rows: Number.NaN }],
    ['phone-frame', { model: 7 }],
    ['status-bar', { bg: 3 }],
    ['fab', { glyph: 1 }],
    ['app-icon', { bg: 1, glyph: 2, badge: 'lots' }],
    ['browser-frame', { tabs: 9 }],
  ])('%s with %j', (type, attrs) => {
    expect(recordDrawing(type, { attrs })).toEqual(recordDrawing(type));
  });
});

describe('numbers outside their range draw as the nearest bound', () => {
  it.each<[string, Record<string, number>, Record<string, number>]>([
    ['gantt', { total: 500 }, { total: 100 }],
    ['gantt', { total: 0 }, { total: 1 }],
    ['gantt', { total: -7 }, { total: 1 }],
    ['gantt', { total: 5.9 }, { total: 5 }],
    ['heatmap', { cols: 80, rows: 30 }, { cols: 50, rows: 20 }],
    ['heatmap', { cols: 0, rows: -1 }, { cols: 1, rows: 1 }],
  ])('%s with %j', (type, attrs, bound) => {
    expect(recordDrawing(type, { attrs })).toEqual(recordDrawing(type, { attrs: bound }));
  });

  it.each([
    [{}, 84],
    [{ cols: 80, rows: 3 }, 150],
    [{ cols: 3, rows: 2 }, 6],
  ])('heatmap %j fills %i cells', (attrs, cells) => {
    expect(recordDrawing('heatmap', { attrs }).fills.filter((f) => f.startsWith('rgba(34, 197, 94'))).toHaveLength(cells);
  });

  it.each([
    [{}, 9],
    [{ total: 500 }, 101],
    [{ total: 0 }, 2],
  ])('gantt %j draws %i column lines', (attrs, lines) => {
    expect(count(recordDrawing('gantt', { attrs }).strokes, '#e4e4e7')).toBe(lines);
  });
});

describe('heatmap shading', () => {
  /** The red channel at the middle of the first cell when every random number is `r`. */
  function firstCellRed(r: number): number {
    const canvas = nodeCanvas(60, 60);
    const s = new Surface(canvas.getContext('2d') as unknown as CanvasRenderingContext2D, { random: () => r, ...nodePaths });
    const el = { id: 'h', type: 'heatmap', x: 0, y: 0, w: 40, h: 40, label: '', attrs: dictFrom([['cols', 2], ['rows', 2]]) };
    DRAWINGS.get('heatmap')!(drawn(s, el, el, false));
    return canvas.getContext('2d').getImageData(14, 14, 1, 1).data[0]!;
  }

  it.each([
    [0, 0.1],
    [0.5, 0.525],
    [0.9999, 0.95],
  ])('takes its alpha from the surface: random %f gives %f', (r, alpha) => {
    expect(firstCellRed(r)).toBeCloseTo(255 - alpha * (255 - 34), -0.5);
  });
});

describe('charts', () => {
  it.each([
    [5, 10, 0.5],
    [10, 10, 1],
    [0.5, 0.8, 0.5],
    [-3, 10, 0],
    [-3, -1, 0],
  ])('a value of %f with %f the largest stands %f of the height', (value, largest, share) => {
    expect(barShare(value, largest)).toBe(share);
  });

  it.each([
    ['4', 1],
    ['1,2,3,4,5,6,7,8,9', 9],
  ])('chart-line data %s gets %i markers', (data, markers) => {
    // The frame is the first white fill; every marker is another.
    expect(count(recordDrawing('chart-line', { attrs: { data } }).fills, '#ffffff') - 1).toBe(markers);
  });

  it('chart-bar draws no bars when they have no room', () => {
    expect(recordDrawing('chart-bar', { w: 30 }).fills).toEqual(['#ffffff']);
  });

  it('chart-donut takes its colours in turn, then the hole', () => {
    expect(recordDrawing('chart-donut', { attrs: { data: '1,1,1,1,1,1,1' } }).fills).toEqual([
      '#3b82c4', '#22c55e', '#f59e0b', '#dc2626', '#8b5cf6', '#06b6d4', '#3b82c4', '#ffffff',
    ]);
  });

  it('chart-donut of zeros and negatives draws empty slices around the hole', () => {
    const { fills } = recordDrawing('chart-donut', { attrs: { data: '0,-5' } });
    expect(fills).toEqual(['#3b82c4', '#22c55e', '#ffffff']);
  });

  it('chart-sparkline has no frame, only its end dot filled', () => {
    const { fills, strokes } = recordDrawing('chart-sparkline', { attrs: { data: '2,2,2' } });
    expect(fills).toEqual(['#3b82c4']);
    expect(strokes).toEqual(['#3b82c4']);
  });
});

describe('gantt', () => {
  it.each([
    ['Design:0:3', { name: 'Design', span: [0, 3] }],
    [' Build v2 : 1.5 : 5 ', { name: 'Build v2', span: [1.5, 5] }],
    ['Phase: one:2:4', { name: 'Phase: one', span: [2, 4] }],
    ['Retro:tbd', { name: 'Retro:tbd' }],
    ['QA:x:3', { name: 'QA' }],
    ['QA::3', { name: 'QA' }],
    ['Ship', { name: 'Ship' }],
  ])('%j reads as %j', (item, task) => {
    expect(ganttTasks([item])).toEqual([task]);
  });

  it.each([
    ['A:0:2|B:1:3', 2],
    ['A:6:9|B:3:2|C:-4:1', 1],
    ['A:9:12|B', 0],
  ])('%s draws every name and %i bars within the columns', (tasks, bars) => {
    const { texts, strokes } = recordDrawing('gantt', { attrs: { tasks, total: 4 } });
    expect(texts.map((t) => t.text)).toEqual(tasks.split('|').map((t) => t.split(':')[0]));
    // A sketched bar is stroked twice: its outline and the pen's second pass along the top.
    expect(count(strokes, '#1a5590')).toBe(2 * bars);
  });
});

describe('code-diff', () => {
  it('colours added and removed lines, draws their markers apart and others whole', () => {
    const { texts, fills } = recordDrawing('code-diff', { label: '+a\n- b\n c\n-' });
    expect(texts.map((t) => [t.text, t.x, t.color])).toEqual([
      ['+', 18, '#86efac'], ['a', 34, '#86efac'],
      ['-', 18, '#fca5a5'], ['b', 34, '#fca5a5'],
      [' c', 34, '#e2e8f0'],
      ['-', 18, '#fca5a5'], ['', 34, '#fca5a5'],
    ]);
    expect(fills.slice(1)).toEqual(['rgba(34, 197, 94, 0.18)', 'rgba(239, 68, 68, 0.18)', 'rgba(239, 68, 68, 0.18)']);
  });

  it.each([
    [200, 5],
    [44, 2],
    [20, 0],
  ])('%i px high shows %i lines', (h, lines) => {
    expect(textsOf('code-diff', { label: 'a\nb\nc\nd\ne', h })).toEqual(['a', 'b', 'c', 'd', 'e'].slice(0, lines));
  });
});

describe('terminal', () => {
  it.each([
    [240, true, 44],
    [101, true, 44],
    [100, false, 24],
  ])('%i px high: title bar %s, first line at %i', (h, titled, firstY) => {
    const { fills, texts } = recordDrawing('terminal', { h });
    expect(fills.includes('#1e293b')).toBe(titled);
    expect(texts[0]?.y).toBe(firstY);
  });

  it('colours lines by their first character', () => {
    const { texts } = recordDrawing('terminal', { label: '$ ls\n✓ ok\nplain' });
    expect(texts.map((t) => t.color)).toEqual(['#a5d6ff', '#86efac', '#e2e8f0']);
  });

  it.each([
    ['$ ls', 240, 400, true],
    ['a\nb\nc', 40, 400, false],
    ['x'.repeat(60), 240, 400, false],
  ])('label %j in %i×%i: cursor %s', (label, h, w, cursor) => {
    expect(recordDrawing('terminal', { label, h, w }).fills.includes('#a5d6ff')).toBe(cursor);
  });

  it('skips the lines that would pass the bottom', () => {
    expect(textsOf('terminal', { label: 'a\nb\nc', h: 40 })).toEqual(['a', 'b']);
  });
});

describe('chrome', () => {
  it.each([
    [{}, 3],
    [{ model: 'generic' }, 3],
    [{ model: 'android' }, 2],
  ])('phone-frame %j fills %i dark parts: the notch unless android, and two buttons', (attrs, parts) => {
    expect(count(recordDrawing('phone-frame', { attrs }).fills, '#0f172a')).toBe(parts);
  });

  it.each([
    [{ bg: '#123456' }, '#123456'],
    [{}, '#222222'],
  ])('status-bar %j fills %s first', (attrs, first) => {
    expect(recordDrawing('status-bar', { attrs }).fills[0]).toBe(first);
  });

  it.each([
    ['', {}, '+'],
    ['', { glyph: '✎' }, '✎'],
    ['Go', { glyph: '✎' }, 'Go'],
  ])('fab labelled %j with %j shows %s', (label, attrs, glyph) => {
    expect(textsOf('fab', { label, attrs })).toEqual([glyph]);
  });

  it.each([
    ['Mail', {}, ['Mail']],
    ['Mail', { glyph: 'M' }, ['M']],
    ['', { badge: 3 }, ['A', '3']],
    ['', { badge: 2.6 }, ['A', '2']],
    ['', { badge: 0.5 }, ['A']],
    ['', { badge: -1 }, ['A']],
  ])('app-icon labelled %j with %j shows %j', (label, attrs, texts) => {
    const { texts: drawnTexts, fills } = recordDrawing('app-icon', { label, attrs });
    expect(drawnTexts.map((t) => t.text)).toEqual(texts);
    expect(fills.includes('#dc2626')).toBe(texts.length > 1);
  });

  it('browser-frame draws the first tab bold, the others plain, and none past the right edge', () => {
    const tabs = recordDrawing('browser-frame', { attrs: { tabs: 'One|Two|Three|Four|Five|Six|Seven' }, w: 200 }).texts.slice(0, -1);
    expect(tabs.length).toBeGreaterThan(1);
    expect(tabs.length).toBeLessThan(7);
    expect(tabs.map((t) => [t.font.startsWith('bold'), t.color])).toEqual(tabs.map((_, i) => (i === 0 ? [true, '#222222'] : [false, '#666666'])));
    expect(Math.max(...tabs.map((t) => t.x))).toBeLessThan(10 + 200);
  });

  it('browser-frame cuts a long tab title short', () => {
    const [tab] = recordDrawing('browser-frame', { attrs: { tabs: 'word '.repeat(40) } }).texts;
    expect(tab?.text.endsWith('…')).toBe(true);
  });
});

describe('spatial', () => {
  it.each([
    [280, 12],
    [40, 0],
  ])('voice-input %i px wide draws %i bars', (w, bars) => {
    expect(count(recordDrawing('voice-input', { w }).fills, '#3b82c4')).toBe(bars);
  });
});

describe('frames and outlines follow selection', () => {
  it.each([
    ['chart-bar', 0],
    ['chart-line', 0],
    ['chart-area', 0],
    ['gantt', 0],
    ['heatmap', 0],
    ['map', 0],
    ['volumetric-scene', 0],
    ['chart-donut', -1],
  ])('%s stroke %i', (type, index) => {
    // A selected element's last eight strokes are its handles.
    const strokeAt = (selected: boolean) => recordDrawing(type, { selected }).strokes.slice(0, selected ? -8 : undefined).at(index);
    expect([strokeAt(false), strokeAt(true)]).toEqual(['#444444', '#4a90d9']);
  });

  it('fab rims its disc in the selection colour when selected', () => {
    expect(recordDrawing('fab').strokes).toEqual(['#1a5590']);
    expect(recordDrawing('fab', { selected: true }).strokes[0]).toBe('#4a90d9');
  });
});
