// @vitest-environment node
// What is kept from one drawing for the next (the painted background, the
// text measures) must leave the pixels as a drawing from nothing gives them.
import { beforeAll, describe, expect, it } from 'vitest';
import { ELEMENT_TYPES, paletteDefaults } from '../../src/vimora/catalogue';
import { dictFrom } from '../../src/vimora/dict';
import { applyFlexLayout, initYoga } from '../../src/vimora/layout';
import type { PrimitiveElement, VimoraDocument } from '../../src/vimora/model';
import { parseDocument } from '../../src/vimora/parse';
import { render, type CanvasLike, type MakeCanvas, type RenderOptions } from '../../src/vimora/render/render';
import { Surface, TextMeasures, type Context2D } from '../../src/vimora/render/surface';
import { differences, nodeCanvas, nodePaths, pixels, seeded } from './nodeCanvas';
import { SAMPLES } from './samples';

beforeAll(() => initYoga());

/** A maker that gives no context: the background is painted in place, as before it was kept. */
const inPlace: MakeCanvas = (width, height): CanvasLike => ({ width, height, getContext: () => null });
const EMPTY: VimoraDocument = { pages: [{ id: 'p0', name: 'Page 1', elements: [], arrows: [] }], components: [] };

describe('the dotted background copied from a kept canvas', () => {
  // Sizes with and without a last partial step, one too large to keep, zooms that do not scale the background.
  it.each([
    [860, 600, 1],
    [720, 420, 1],
    [333, 257, 1],
    [41, 19, 1],
    [1, 1, 1],
    [860, 600, 1.7],
    [3000, 1500, 1],
  ])('%s × %s at zoom %s has the pixels of the dots painted in place', (width, height, zoom) => {
    const kept = nodeCanvas(width, height);
    const painted = nodeCanvas(width, height);
    // Twice: the second copy comes from what the first kept.
    for (let i = 0; i < 2; i++) {
      render(kept, EMPTY, { zoom, makeCanvas: nodeCanvas });
      render(painted, EMPTY, { zoom, makeCanvas: inPlace });
      expect(differences(pixels(kept), pixels(painted), width)).toEqual([]);
    }
  });

  it.each([
    ['a translucent context', (ctx: Context2D) => (ctx.globalAlpha = 0.4)],
    ['a context that blends by multiplying', (ctx: Context2D) => (ctx.globalCompositeOperation = 'multiply')],
    ['a context already transformed', (ctx: Context2D) => ctx.translate(7.5, 3.25)],
  ])('over an earlier picture, on %s, gives what painting the dots there gives', (_, prepare) => {
    const draw = (makeCanvas: MakeCanvas) => {
      const canvas = nodeCanvas(300, 200);
      const ctx = canvas.getContext('2d') as unknown as Context2D;
      ctx.fillStyle = '#3a7';
      ctx.fillRect(20, 30, 150, 90);
      prepare(ctx);
      render(canvas, EMPTY, { makeCanvas });
      return pixels(canvas);
    };
    expect(differences(draw(nodeCanvas), draw(inPlace), 300)).toEqual([]);
  });

  it('keeps what a page draws over it as drawn over painted dots', () => {
    const document = applyFlexLayout(parseDocument('element button 18 18 120 40 "Go"\nelement card 200 39 150 90 "Card"', { raw: false }));
    const draw = (makeCanvas: MakeCanvas) => {
      const canvas = nodeCanvas(400, 160);
      render(canvas, document, { random: seeded(3), makeCanvas, ...nodePaths });
      return pixels(canvas);
    };
    expect(differences(draw(nodeCanvas), draw(inPlace), 400)).toEqual([]);
  });
});

/** Every type at its sample size and label, with a label too long for most of them on some. */
function everyType(): VimoraDocument {
  const elements: PrimitiveElement[] = ELEMENT_TYPES.map((type, i) => {
    const base = paletteDefaults(type);
    const sample = SAMPLES[type as keyof typeof SAMPLES] ?? {};
    return {
      id: `e${i}`, type, x: 20 + (i % 8) * 300, y: 20 + Math.floor(i / 8) * 240, w: sample.w ?? base.w, h: sample.h ?? base.h,
      label: i % 3 === 1 ? `A label much too long for this box ${i}` : (sample.label ?? base.label),
      note: i % 5 === 0 ? 'A note that wraps over three lines or more of its box' : undefined,
      attrs: dictFrom(Object.entries({ ...sample.attrs, ...(i % 4 === 0 ? { overflow: ['wrap', 'shrink', 'clip', 'ellipsis'][i % 16 / 4]! } : {}) })),
    };
  });
  return { pages: [{ id: 'p0', name: 'Page 1', elements, arrows: [] }], components: [] };
}

describe('text measures kept from earlier drawings', () => {
  const document = everyType();
  const SIZE = { width: 8 * 300 + 40, height: Math.ceil(ELEMENT_TYPES.length / 8) * 240 + 40 };

  const draw = (options: RenderOptions) => {
    const canvas = nodeCanvas(SIZE.width, SIZE.height);
    render(canvas, document, { random: seeded(9), ...nodePaths, ...options });
    return pixels(canvas);
  };

  it('give every element type the pixels measuring afresh gives, however many drawings kept them', () => {
    const fresh = draw({});
    const measures = new TextMeasures();
    for (let i = 0; i < 3; i++) expect(differences(draw({ measures }), fresh, SIZE.width)).toEqual([]);
  });

  it('give the same pixels when the kept measures came from another canvas and another page', () => {
    const measures = new TextMeasures();
    render(nodeCanvas(200, 100), applyFlexLayout(parseDocument('element label 0 0 90 20 "A label much too long for this box 1"', { raw: false })), { measures });
    expect(differences(draw({ measures }), draw({}), SIZE.width)).toEqual([]);
  });

  it.each([
    ['no size', NaN],
    ['a negative size', -4],
    ['an endless size', Infinity],
  ])('are not kept for a font of %s, which measures as whatever font the context had', (_, size) => {
    const measures = new TextMeasures();
    const measure = (before: number) => {
      const s = new Surface(nodeCanvas(10, 10).getContext('2d') as unknown as Context2D, { measures });
      s.measureText('Wide WWW', { size: before });
      return s.measureText('Wide WWW', { size });
    };
    const [small, large] = [measure(8), measure(40)];
    expect(large).toBeGreaterThan(small);
  });

  it('are dropped together once there are more than the limit, and measured again', () => {
    const measures = new TextMeasures(2);
    const ink = { width: 1, left: 0, right: 1, ascent: 1, descent: 0 };
    measures.set('14px a', 'x', ink);
    measures.set('14px a', 'y', ink);
    measures.set('14px b', 'z', ink);
    expect([measures.get('14px a', 'x'), measures.get('14px a', 'y'), measures.get('14px b', 'z')]).toEqual([undefined, undefined, ink]);
  });
});
