// @vitest-environment node
// What lies outside the canvas is not drawn, and nothing that would show is
// left out: every element type (with the decorations that reach past its box)
// drawn on canvases that cut through it must give the pixels a canvas holding
// all of it gives, and a repaint that passes over elements must give what a
// first drawing gives.
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { ELEMENT_TYPES, paletteDefaults, type PrimitiveElement, type VimoraDocument } from '../../src/vimora';
import { dictFrom } from '../../src/vimora/dict';
import { VimoraEditorController } from '../../src/vimora/editor/controller';
import { initYoga } from '../../src/vimora/layout';
import { drawPrimitive } from '../../src/vimora/render/decorations';
import { DRAWINGS } from '../../src/vimora/render/drawings';
import { render } from '../../src/vimora/render/render';
import { Surface, type Context2D, type Edges } from '../../src/vimora/render/surface';
import { serializeDocument } from '../../src/vimora/serialize';
import { differences, nodeCanvas, nodePaths, pixels, seeded } from './nodeCanvas';
import { SAMPLES } from './samples';

beforeAll(() => initYoga());
afterEach(() => vi.restoreAllMocks());

/** Text that overflows most boxes, with marks stacked above and below its letters. */
const WIDE = `Wide ${'W'.repeat(30)} ${'y\u0301\u0302\u0303\u0304\u0323\u0324'.repeat(4)}`;

/** A type at its sample (or palette) size, label and attributes, with more decorations on some. */
function variant(type: string, i: number, at: { x: number; y: number }): PrimitiveElement {
  const base = paletteDefaults(type);
  const sample = SAMPLES[type as keyof typeof SAMPLES] ?? {};
  const attrs: Record<string, number | string> = { ...sample.attrs };
  if (i % 3 === 0) attrs.shadow = 12;
  if (i % 5 === 1) attrs.border = 4;
  return {
    id: `e${i}`, type, x: at.x, y: at.y, w: sample.w ?? base.w, h: sample.h ?? base.h,
    label: i % 4 === 2 ? WIDE : (sample.label ?? base.label),
    note: sample.note ?? (i % 4 === 0 ? 'A note that wraps over three lines or more of its box' : undefined),
    attrs: dictFrom(Object.entries(attrs)),
  };
}

const COLUMNS = 8;
const CELL = { w: 330, h: 260 };

/** Every type on one page, in a grid of cells with room for what reaches past a box. */
function everyType(): VimoraDocument {
  const elements = ELEMENT_TYPES.map((type, i) =>
    variant(type, i, { x: 40 + (i % COLUMNS) * CELL.w, y: 40 + Math.floor(i / COLUMNS) * CELL.h }));
  return { pages: [{ id: 'p0', name: 'Page 1', elements, arrows: [] }], components: [] };
}

const SIZE = { width: COLUMNS * CELL.w + 200, height: Math.ceil(ELEMENT_TYPES.length / COLUMNS) * CELL.h + 200 };
const selectedIds = new Set(ELEMENT_TYPES.map((_, i) => `e${i}`).filter((_, i) => i % 2 === 1));

describe('a canvas that shows part of the page', () => {
  const { elements } = everyType().pages[0]!;

  /** Every element drawn, on a surface told what the canvas shows or not told. */
  function drawAll(width: number, height: number, zoom: number, view: boolean): Uint32Array {
    const canvas = nodeCanvas(width, height);
    const ctx = canvas.getContext('2d') as unknown as Context2D;
    ctx.scale(zoom, zoom);
    const shown = view ? { view: { x: 0, y: 0, w: width / zoom, h: height / zoom } } : {};
    const s = new Surface(ctx, { random: seeded(11), scale: zoom, ...shown, ...nodePaths });
    for (const el of elements as PrimitiveElement[]) drawPrimitive(s, el, el, selectedIds.has(el.id), DRAWINGS);
    return pixels(canvas);
  }

  // The sizes cut through elements, their notes and their shadows. (The same page on canvases
  // of other sizes differs in a few smoothed pixels, so each size is compared with itself.)
  it.each([
    [0.37, 0.41, 1],
    [0.63, 0.77, 1],
    [0.5, 0.5, 0.6],
    [0.29, 0.33, 1.5],
  ])('%s × %s of it at zoom %s has the pixels of the whole page drawn there', (fw, fh, zoom) => {
    const [w, h] = [Math.round(SIZE.width * zoom * fw), Math.round(SIZE.height * zoom * fh)];
    expect(differences(drawAll(w, h, zoom, true), drawAll(w, h, zoom, false), w)).toEqual([]);
  });

  it('draws every element, whatever the canvas shows, for a seeded random, even when asked to remember reaches', () => {
    const options = { random: seeded(5), selectedIds, rememberReaches: true, ...nodePaths };
    const [w, h] = [Math.round(SIZE.width * 0.45), Math.round(SIZE.height * 0.45)];
    const canvas = nodeCanvas(w, h);
    const document: VimoraDocument = { pages: [{ id: 'p0', name: 'Page 1', elements, arrows: [] }], components: [] };
    render(canvas, document, options);
    const first = pixels(canvas);
    render(canvas, document, { ...options, random: seeded(5) });
    expect(differences(pixels(canvas), first, w)).toEqual([]);
  });
});

describe('what a drawing reports it may paint', () => {
  const MARGIN = 260;

  /** Draws one element on a clear canvas; returns what it reported, or nothing when not tracking. */
  function draw(canvas: ReturnType<typeof nodeCanvas>, el: PrimitiveElement, selected: boolean, seed: number, zoom: number): Edges {
    const ctx = canvas.getContext('2d');
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.clearRect(0, 0, canvas.width, canvas.height);
    ctx.scale(zoom, zoom);
    const s = new Surface(ctx as unknown as Context2D, { random: seeded(seed), scale: zoom, ...nodePaths });
    s.track();
    drawPrimitive(s, el, { x: el.x, y: el.y, w: el.w, h: el.h }, selected, DRAWINGS);
    return s.tracked();
  }

  /** Painted pixels outside `edges` (in drawing units at `zoom`), as the first few points. */
  function outside(canvas: ReturnType<typeof nodeCanvas>, edges: Edges, zoom: number): string[] {
    const data = pixels(canvas);
    const out: string[] = [];
    for (let i = 0; i < data.length && out.length < 5; i++) {
      if (data[i] === 0) continue;
      const [x, y] = [i % canvas.width, Math.floor(i / canvas.width)];
      // The pixel's square must meet the reported rectangle.
      if (x + 1 <= edges.left * zoom || x >= edges.right * zoom || y + 1 <= edges.top * zoom || y >= edges.bottom * zoom) out.push(`${x},${y}`);
    }
    return out;
  }

  it.each(ELEMENT_TYPES.map((type, i) => [type, i]))('%s: drawn again with other numbers, stays inside', (type, i) => {
    for (const [n, zoom] of [[i, 1], [i + 1, 1], [i + 2, 0.5]] as const) {
      const el = variant(type, n, { x: MARGIN, y: MARGIN });
      const canvas = nodeCanvas(Math.ceil((el.w + 2 * MARGIN + 200) * zoom), Math.ceil((el.h + 2 * MARGIN) * zoom));
      const selected = n % 2 === 0;
      const reported = draw(canvas, el, selected, 1, zoom);
      expect(outside(canvas, reported, zoom), `${type} variant ${n} as reported`).toEqual([]);
      for (const seed of [2, 3]) {
        draw(canvas, el, selected, seed, zoom);
        expect(outside(canvas, reported, zoom), `${type} variant ${n}, seed ${seed}`).toEqual([]);
      }
    }
  });
});

describe('repaints of an editor drag', () => {
  const CANVAS = { width: 900, height: 640 };
  const text = serializeDocument(everyType());

  /** The canvas drawn with its context watched: the texts measured. */
  function watched(width: number, height: number) {
    const canvas = nodeCanvas(width, height);
    const ctx = canvas.getContext('2d');
    const measured: string[] = [];
    const proxy = new Proxy(ctx, {
      get(target, key) {
        if (key === 'measureText') return (t: string) => (measured.push(t), target.measureText(t));
        const value: unknown = Reflect.get(target, key);
        return typeof value === 'function' ? value.bind(target) : value;
      },
      set: (target, key, value) => Reflect.set(target, key, value),
    });
    return { canvas, measured, like: { width, height, getContext: () => proxy as unknown as Context2D } };
  }

  it('pass over what cannot show, and draw what a first drawing of the page draws', () => {
    // The same number every time, so that pictures can be compared; the editor's own random numbers are in use.
    vi.spyOn(Math, 'random').mockReturnValue(0.8);
    const editor = new VimoraEditorController({ code: text });
    const drag = watched(CANVAS.width, CANVAS.height);
    const first = (code: string) => {
      const fresh = watched(CANVAS.width, CANVAS.height);
      const again = new VimoraEditorController({ code });
      again.select(editor.selection);
      again.render(fresh.like, CANVAS.width, CANVAS.height, nodePaths);
      return pixels(fresh.canvas);
    };
    editor.select(['e9']);
    editor.render(drag.like, CANVAS.width, CANVAS.height, nodePaths);
    // Into the canvas from far off, across its edge and out again; another one selected on the way.
    const steps: [string[], number, number][] = [
      [['e80'], -2000, -2000], [['e80'], 300, 0], [['e80', 'e9'], 150, 150], [['e9'], 10, 10], [['e1'], 600, 0], [['e80'], 2000, 0],
    ];
    for (const [k, [ids, dx, dy]] of steps.entries()) {
      if (k === 3) editor.select(['e80']);
      expect(editor.move(ids, dx, dy, { commit: false })).toBe(true);
      drag.measured.length = 0;
      editor.render(drag.like, CANVAS.width, CANVAS.height, nodePaths);
      expect(differences(pixels(drag.canvas), first(editor.code), CANVAS.width), `after step ${k}`).toEqual([]);
    }
    // A repaint measures texts only of what can show: a label far down the page, once known, is left alone.
    const far = editor.findItem('e70') as PrimitiveElement;
    expect(far.y).toBeGreaterThan(CANVAS.height + 400);
    editor.setLabel('e70', 'far away');
    const measured = () => {
      drag.measured.length = 0;
      editor.render(drag.like, CANVAS.width, CANVAS.height, nodePaths);
      return [...drag.measured];
    };
    expect(measured()).toContain('far away');
    const again = measured();
    expect(again.length).toBeGreaterThan(0);
    expect(again).not.toContain('far away');
  });

  it('draw an element again once anything it is drawn from changed', () => {
    vi.spyOn(Math, 'random').mockReturnValue(0.3);
    // Just past the right edge: only a shadow of its own reaches in.
    const code = '```vimora\nelement label#near 10 10 200 30 "near"\nelement box#off 640 20 200 80 "off"\n```';
    const editor = new VimoraEditorController({ code });
    const view = watched(600, 300);
    const repaint = () => {
      view.measured.length = 0;
      editor.render(view.like, 600, 300, nodePaths);
      return view.measured.includes('off') || view.measured.some((t) => t.startsWith('moved'));
    };
    expect(repaint()).toBe(true);
    expect(repaint()).toBe(false);
    const changes: [string, () => unknown][] = [
      ['its label', () => editor.setLabel('off', 'moved off')],
      ['an attribute', () => editor.setAttr('off', 'fontSize', 30)],
      ['its selection', () => editor.select(['off'])],
      ['its place', () => editor.move(['off'], 5, 0, { commit: false })],
    ];
    for (const [what, change] of changes) {
      change();
      expect(repaint(), what).toBe(true);
      expect(repaint(), `${what}, then nothing`).toBe(false);
    }
    // A shadow wide enough to reach into the canvas puts it there.
    const before = pixels(view.canvas);
    editor.setAttr('off', 'shadow', 80);
    repaint();
    expect(differences(pixels(view.canvas), before, 600)).not.toEqual([]);
  });
});
