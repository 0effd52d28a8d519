import { beforeAll, describe, expect, it } from 'vitest';
import { initYoga, relayout } from '../layout';
import { boxOf } from '../model';
import { parseDocument } from '../parse';
import { findInItems } from '../queries';
import { hitHandle, hitTestLeaf, hitTestTop, itemsInRect, selectionBox } from './hitTest';

const TEXT = `component chip-pair
  element chip 0 0 40 20 "a"
  element chip 50 0 40 20 "b"
end
element box#back 0 0 100 100 ""
element box#front 50 50 100 100 ""
row#bar 0 200 300 40 gap=10
  element label#l1 0 0 50 20 "A"
  element label#l2 0 0 50 20 "B"
end
element chip-pair#pair 400 0 120 60 ""`;

let page: ReturnType<typeof parseDocument>['pages'][number];

beforeAll(async () => {
  await initYoga();
  const document = parseDocument(TEXT);
  relayout(document);
  page = document.pages[0]!;
});

const idAt = (find: typeof hitTestTop, x: number, y: number) => find(page, x, y)?.id;

describe('hit testing a page', () => {
  it.each([
    ['inside the back box only', 25, 25, 'back'],
    ['where both boxes lie: the later one', 75, 75, 'front'],
    ['on the front box bottom-right corner', 150, 150, 'front'],
    ['just outside it', 151, 151, undefined],
    ['in the gap of a row', 55, 210, 'bar'],
  ])('the top-level item %s', (_, x, y, id) => {
    expect(idAt(hitTestTop, x, y)).toBe(id);
  });

  it('descends into a row to the child under the point', () => {
    const { x, y, w, h } = boxOf(findInItems(page.elements, 'l2')!);
    expect(idAt(hitTestTop, x + w / 2, y + h / 2)).toBe('bar');
    expect(idAt(hitTestLeaf, x + w / 2, y + h / 2)).toBe('l2');
    expect(idAt(hitTestLeaf, 55, 210)).toBe('bar');
  });

  it('descends into an instance to the content drawn there, else stops at the instance', () => {
    const leaf = hitTestLeaf(page, 460, 10);
    expect(leaf?.id.startsWith('pair.')).toBe(true);
    expect(leaf && leaf.kind === undefined && leaf.label).toBe('b');
    expect(idAt(hitTestLeaf, 420, 50)).toBe('pair');
  });
});

describe('the selection box and its handles', () => {
  it('is the union of the selected top-level items, none for nothing on the page', () => {
    expect(selectionBox(page, ['back', 'front'])).toEqual({ x: 0, y: 0, w: 150, h: 150 });
    expect(selectionBox(page, ['l1'])).toBeUndefined();
    expect(selectionBox(page, [])).toBeUndefined();
  });

  const box = { x: 100, y: 100, w: 200, h: 100 };
  it.each([
    [100, 100, 'nw'],
    [107, 93, 'nw'],
    [108, 100, undefined],
    [200, 106, 'n'],
    [305, 150, 'e'],
    [300, 207, 'se'],
    [94, 194, 'sw'],
    [200, 150, undefined],
  ])('at (%s, %s) takes %s', (x, y, edge) => {
    expect(hitHandle(box, x, y)).toBe(edge);
  });

  it('takes the first handle in order where two are in reach, and none without a box', () => {
    expect(hitHandle({ x: 0, y: 0, w: 10, h: 10 }, 6, 3)).toBe('nw');
    expect(hitHandle({ x: 0, y: 0, w: 10, h: 10 }, 10, 9)).toBe('e');
    expect(hitHandle(undefined, 0, 0)).toBeUndefined();
  });
});

describe('the rubber band', () => {
  it.each([
    ['touching the back box edge', { x: 100, y: 0, w: 10, h: 10 }, ['back']],
    ['across both boxes', { x: 40, y: 40, w: 20, h: 20 }, ['back', 'front']],
    ['over a row child: the row', { x: 10, y: 205, w: 5, h: 5 }, ['bar']],
    ['on empty canvas', { x: 200, y: 120, w: 50, h: 50 }, []],
  ])('%s', (_, rect, ids) => {
    expect(itemsInRect(page, rect)).toEqual(ids);
  });
});
