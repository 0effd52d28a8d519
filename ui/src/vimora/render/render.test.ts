import { describe, expect, it } from 'vitest';
import { dictFrom } from '../dict';
import type { PrimitiveElement } from '../model';
import { parseDocument } from '../parse';
import { arrowGeometry } from './arrows';
import { borderOf, handlePoints, noteBox, shadowOf } from './decorations';
import { contentBounds, flatten } from './flatten';

const withAttrs = (attrs: Record<string, number | string>): PrimitiveElement => ({
  id: 'e', type: 'box', x: 0, y: 0, w: 10, h: 10, label: '', attrs: dictFrom(Object.entries(attrs)),
});

describe('decorations an element asks for', () => {
  it.each([
    [{}, undefined],
    [{ shadow: 'false' }, undefined],
    [{ shadow: 0 }, undefined],
    [{ shadow: 'true' }, 6],
    [{ shadow: 12 }, 12],
    [{ shadow: -3 }, 6],
  ])('shadow %j blurs by %s', (attrs, blur) => {
    expect(shadowOf(withAttrs(attrs))?.blur).toBe(blur);
  });

  it.each([
    [{}, undefined],
    [{ border: 'false' }, undefined],
    [{ border: 0 }, undefined],
    [{ border: 3 }, { width: 3, colour: '#333' }],
    [{ border: 'true' }, { width: 1.5, colour: '#333' }],
    [{ border: 'red' }, { width: 1.5, colour: 'red' }],
  ])('border %j is %j', (attrs, border) => {
    expect(borderOf(withAttrs(attrs))).toEqual(border);
  });

  it('puts the sticky note over the top-right corner and the handles clockwise from the top left', () => {
    const box = { x: 100, y: 50, w: 200, h: 80 };
    expect(noteBox(box)).toEqual({ x: 290, y: 30, w: 120, h: 56 });
    expect(handlePoints(box).map((p) => `${p.name}:${p.x},${p.y}`)).toEqual([
      'nw:100,50', 'n:200,50', 'ne:300,50', 'e:300,90', 'se:300,130', 's:200,130', 'sw:100,130', 'w:100,90',
    ]);
  });
});

describe('arrowGeometry', () => {
  it('bends an arrow to an element below to the side, its head pointing down at the target', () => {
    const { control, head } = arrowGeometry(100, 40, 100, 200)!;
    expect(control.x).not.toBe(100);
    expect(control.y).toBe(120);
    // Both back corners lie above the tip, one on each side of it.
    for (const [, y] of head) expect(y).toBeLessThan(200);
    expect(Math.sign(head[0][0] - 100)).toBe(-Math.sign(head[1][0] - 100));
    for (const [x, y] of head) expect(Math.hypot(x - 100, y - 200)).toBeCloseTo(12);
  });

  it('draws nothing between ends less than a pixel apart', () => {
    expect(arrowGeometry(5, 5, 5.5, 5.5)).toBeUndefined();
  });
});

describe('flatten', () => {
  const drawn = (text: string) => flatten(parseDocument(text, { raw: false }).pages[0]!).map(({ el, box }) => `${el.label}@${box.x},${box.y}`);

  it('draws what containers and instances hold, not the containers', () => {
    expect(drawn('component Pair\n  element box 0 0 10 10 "a"\n  element box 20 0 10 10 "b"\nend\nrow 0 0 100 20\nend\nelement Pair 50 60 30 10 ""')).toEqual([
      'a@50,60', 'b@70,60',
    ]);
  });

  it('moves children of a primitive without a laid-out box with their parent', () => {
    const page = parseDocument('element card 0 0 100 100 "p" :\n  element box 10 10 20 20 "c"\nend', { raw: true }).pages[0]!;
    const card = page.elements[0] as PrimitiveElement;
    card.computed = { x: 50, y: 40, w: 100, h: 100 };
    expect(flatten(page).map(({ el, box }) => `${el.label}@${box.x},${box.y}`)).toEqual(['p@50,40', 'c@60,50']);
  });

  it('bounds the drawn boxes, and nothing when nothing is drawn', () => {
    const page = parseDocument('element box 10 20 100 50 ""\nelement box 200 5 30 30 ""', { raw: true }).pages[0]!;
    expect(contentBounds(flatten(page))).toEqual({ x: 10, y: 5, w: 220, h: 65 });
    expect(contentBounds([])).toBeUndefined();
  });
});
