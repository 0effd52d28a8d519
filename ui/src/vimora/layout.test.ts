import { beforeAll, describe, expect, it, vi } from 'vitest';
import { componentTable } from './componentEdits';
import { duplicateItems, moveItem } from './edits';
import { applyFlexLayout, initYoga } from './layout';
import type { Box, ComponentInstance, PlacedItem, PrimitiveElement, VimoraDocument } from './model';
import { boxOf } from './model';
import { importedComponents, parseDocument } from './parse';
import { findInItems, findItem } from './queries';

const fence = (body: string) => '```vimora\n' + body + '\n```';
const laidOut = (body: string) => applyFlexLayout(parseDocument(fence(body)));
const item = (document: VimoraDocument, id: string): PlacedItem => {
  const found = findItem(document.pages, id);
  if (!found) throw new Error(`no item ${id}`);
  return found;
};
const box = (x: number, y: number, w: number, h: number): Box => ({ x, y, w, h });

const BAR = 'component bar direction=row gap=4\n  element box#a 0 0 40 20 ""\n  element box#b 0 0 40 20 ""\nend';

beforeAll(() => initYoga());

describe('boxes', () => {
  it.each([
    ['a row spaces its children by the gap and centres them across',
      'row#r 10 10 300 40 gap=8\n  element box#a 0 0 80 20 ""\n  element box#b 0 0 80 20 ""\n  element box#c 0 0 80 20 ""\nend',
      { r: box(10, 10, 300, 40), a: box(10, 20, 80, 20), b: box(98, 20, 80, 20), c: box(186, 20, 80, 20) }],
    ['an auto column wraps its padded children, aligned at the start',
      'col#k 0 0 auto auto padding=10\n  element box#a 0 0 100 20 ""\n  element box#b 0 0 60 30 ""\nend',
      { k: box(0, 0, 120, 70), a: box(10, 10, 100, 20), b: box(10, 30, 60, 30) }],
    ['nested rows get page coordinates',
      'col 5 5 auto auto padding=5\n  row#r 0 0 auto auto gap=2\n    element box#a 0 0 10 10 ""\n    element box#b 0 0 10 10 ""\n  end\nend',
      { r: box(10, 10, 22, 10), b: box(22, 10, 10, 10) }],
    ['an auto row fits its content, where an unsized child takes no room',
      'row#r 0 0 auto 40\n  element box#a 0 0 50 20 ""\n  element box#z 0 0 auto 20 ""\nend',
      { r: box(0, 0, 50, 40), z: box(50, 10, 0, 20) }],
    ['an unsized child grows into the rest of a sized row',
      'row 0 0 200 40\n  element box#a 0 0 50 20 ""\n  element box#z 0 0 auto 20 "" grow=1\nend',
      { z: box(50, 10, 150, 20) }],
    ['an unsized child is stretched across',
      'col 0 0 100 auto align=stretch\n  element box#z 0 0 auto 20 ""\nend',
      { z: box(0, 0, 100, 20) }],
    ['a card stacks its children below its header and padding',
      'element card#c 20 30 200 150 "" direction=col padding=8 :\n  element box#a 0 0 50 20 ""\n  element box#b 0 0 50 20 ""\nend',
      { c: box(20, 30, 200, 150), a: box(28, 74, 50, 20), b: box(28, 94, 50, 20) }],
    ['a phone frame keeps its inset on every edge',
      'element phone-frame 0 0 100 200 "" direction=row align=stretch :\n  element box#a 0 0 auto auto "" grow=1\nend',
      { a: box(12, 12, 76, 176) }],
    ['children of a block without a direction stay where they are written, over its chrome and padding',
      'element card#c 10 20 200 100 "" padding=8 :\n  element box#a 5 6 10 10 ""\nend',
      { c: box(10, 20, 200, 100), a: box(15, 26, 10, 10) }],
    ['a component header lays its body out as a row of the instance size',
      `${BAR}\nelement bar#i 10 10 200 30 ""`,
      { i: box(10, 10, 200, 30), 'i.a': box(10, 15, 40, 20), 'i.b': box(54, 15, 40, 20) }],
    ['an instance with a header is a flex item of its row, its body inside it',
      `${BAR}\nrow 0 0 300 auto\n  element box#s 0 0 20 10 ""\n  element bar#i 0 0 auto 30 "" grow=1\nend`,
      { i: box(20, 0, 280, 30), 'i.a': box(20, 5, 40, 20), 'i.b': box(64, 5, 40, 20) }],
  ])('%s', (_, body, expected) => {
    const document = laidOut(body);
    for (const [id, want] of Object.entries(expected)) expect(item(document, id).computed, id).toEqual(want);
  });

  it.each([
    ['justify=end', '', box(60, 15, 20, 10), box(80, 15, 20, 10)],
    ['justify=middle', '', box(30, 15, 20, 10), box(50, 15, 20, 10)],
    ['justify=between', '', box(0, 15, 20, 10), box(80, 15, 20, 10)],
    ['justify=around', '', box(15, 15, 20, 10), box(65, 15, 20, 10)],
    ['justify=evenly', '', box(20, 15, 20, 10), box(60, 15, 20, 10)],
    ['align=end', '', box(0, 30, 20, 10), box(20, 30, 20, 10)],
    ['align=start', 'align-self=end', box(0, 30, 20, 10), box(20, 0, 20, 10)],
    ['wrap=wrap', 'min-w=90', box(0, 0, 90, 10), box(0, 10, 20, 10)],
    ['', 'grow=1 max-w=30', box(0, 15, 30, 10), box(30, 15, 20, 10)],
    ['', 'basis=50', box(0, 15, 50, 10), box(50, 15, 20, 10)],
    ['', 'basis=90 shrink=1', box(0, 15, 80, 10), box(80, 15, 20, 10)],
  ])('row %j with a first child %j', (row, first, a, b) => {
    const document = laidOut(`row 0 0 100 40 ${row}\n  element box#a 0 0 20 10 "" ${first}\n  element box#b 0 0 20 10 ""\nend`);
    expect([item(document, 'a').computed, item(document, 'b').computed]).toEqual([a, b]);
  });

  it('lays out an imported component by its header only when its definition is passed in', () => {
    const document = parseDocument(fence('element bar#i 10 10 200 30 ""'), { imports: fence(BAR) });
    applyFlexLayout(document);
    expect(item(document, 'i').computed).toBeUndefined();
    expect(boxOf(item(document, 'i.b'))).toEqual(box(10, 10, 40, 20));
    applyFlexLayout(document, componentTable(document, importedComponents(fence(BAR))));
    expect(item(document, 'i.b').computed).toEqual(box(54, 15, 40, 20));
  });
});

describe('components without a header', () => {
  // The marker sits at the body's top-left corner; the row is laid out inside the body.
  const TILES = [
    'component tile',
    '  element box#x 0 0 4 4 ""',
    '  row#r 5 5 auto auto',
    '    element box#b 0 0 20 10 ""',
    '  end',
    'end',
    'component holder',
    '  element card#c 0 0 100 100 "" direction=col :',
    '    element tile#t 0 0 40 40 ""',
    '  end',
    'end',
    'element tile#top 50 50 100 100 ""',
    'row#line 0 200 auto auto',
    '  element box#lead 0 0 30 20 ""',
    '  element tile#inrow 0 0 40 40 ""',
    'end',
    'element card#panel 300 0 200 200 "" direction=col padding=4 :',
    '  element tile#incard 0 0 40 40 ""',
    'end',
    'element holder#outer 400 300 100 100 ""',
  ].join('\n');

  const contents = (instance: ComponentInstance) => {
    const part = (name: string) => findInItems(instance.expanded, `${instance.id}.${name}`)!;
    return { marker: boxOf(part('x')), row: part('r').computed, leaf: part('b').computed };
  };
  const at = (x: number, y: number) => ({ marker: box(x, y, 4, 4), row: box(x + 5, y + 5, 20, 10), leaf: box(x + 5, y + 5, 20, 10) });
  const instance = (document: VimoraDocument, id: string) => item(document, id) as ComponentInstance;
  /** The tile in the card that the holder instance draws. */
  const held = (document: VimoraDocument) => (item(document, 'outer.c') as PrimitiveElement).children![0] as ComponentInstance;

  it('puts the contents where the instance is laid out, once, however many passes run', () => {
    const document = laidOut(TILES);
    for (let pass = 0; pass < 3; pass++) {
      expect(contents(instance(document, 'top'))).toEqual(at(50, 50));
      expect(contents(instance(document, 'inrow'))).toEqual(at(30, 200));
      expect(contents(instance(document, 'incard'))).toEqual(at(304, 40));
      expect(contents(held(document))).toEqual(at(400, 336));
      applyFlexLayout(document);
    }
    expect(instance(document, 'inrow').computed).toEqual(box(30, 200, 40, 40));
  });

  it.each([
    ['moving a top-level instance', (d: VimoraDocument) => (moveItem(item(d, 'top'), 30, 0), instance(d, 'top')), at(80, 50)],
    ['moving the row that holds one', (d: VimoraDocument) => (moveItem(item(d, 'line'), 10, 10), instance(d, 'inrow')), at(40, 210)],
    ['moving the block that holds one', (d: VimoraDocument) => (moveItem(item(d, 'panel'), -100, 20), instance(d, 'incard')), at(204, 60)],
    ['moving an instance whose body holds one in a block', (d: VimoraDocument) => (moveItem(item(d, 'outer'), 30, 0), held(d)), at(430, 336)],
    ['widening the sibling before one', (d: VimoraDocument) => ((item(d, 'lead') as PrimitiveElement).w = 50, instance(d, 'inrow')), at(50, 200)],
    ['duplicating the block that holds one', (d: VimoraDocument) => {
      const page = d.pages[0]!;
      duplicateItems(page, ['panel']);
      return (page.elements.at(-1) as PrimitiveElement).children![0] as ComponentInstance;
    }, at(316, 52)],
  ])('%s and laying out again moves its contents with it', (_, edit, expected) => {
    const document = laidOut(TILES);
    const moved = edit(document);
    applyFlexLayout(document);
    expect(contents(moved)).toEqual(expected);
    applyFlexLayout(document);
    expect(contents(moved)).toEqual(expected);
  });
});

describe('before the engine has loaded', () => {
  it('refuses a layout, lets relayout skip it, and loads once', async () => {
    vi.resetModules();
    const fresh = await import('./layout');
    const document = parseDocument(fence('row#r 0 0 10 10\nend'));
    const row = item(document, 'r');
    expect(() => fresh.applyFlexLayout(document)).toThrow(new Error(
      'Vimora: applyFlexLayout() called before Yoga is ready. Call `await initYoga()` once at app start before laying out documents.',
    ));
    expect(() => fresh.layoutRoot(row, new Map())).toThrow(new Error(
      'Vimora: layout pass called before Yoga is ready. Call `await initYoga()` once at app start.',
    ));
    fresh.relayout(document);
    expect(row.computed).toBeUndefined();

    const load = fresh.initYoga();
    expect(fresh.initYoga()).toBe(load);
    await load;
    fresh.relayout(document);
    expect(row.computed).toEqual(box(0, 0, 10, 10));
  });
});
