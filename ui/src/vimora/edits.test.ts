import { describe, expect, it } from 'vitest';
import { addElement, duplicateItems, moveItem, removeItems, reorder, resizeItem, setAttr, setLabel, type ResizeEdge, type ZOrder } from './edits';
import type { BodyEntry, ComponentInstance, PlacedItem, PrimitiveElement, VimoraDocument } from './model';
import { parseDocument } from './parse';
import { findItem } from './queries';
import { serializeDocument } from './serialize';

const fence = (body: string) => '```vimora\n' + body + '\n```';
const parse = (body: string) => parseDocument(fence(body));
const ids = (entries: readonly BodyEntry[]) => entries.map((e) => ('id' in e ? e.id : e.kind));
/** The document read back from its own text, which must parse. */
const reread = (document: VimoraDocument) => parseDocument(serializeDocument(document));

describe('adding, removing and duplicating', () => {
  it('gives new elements the smallest free id on the page, nested ids included', () => {
    const document = parse('row#r 0 0 1 1\n  element box#p0e1 0 0 1 1 ""\nend');
    const page = document.pages[0]!;
    expect([addElement(page, 'box', 0, 0), addElement(page, 'button', 0, 0)]).toEqual(['p0e0', 'p0e2']);
    expect(removeItems([page], ['p0e0'])).toBe(1);
    expect(addElement(page, 'box', 0, 0)).toBe('p0e0');
    expect(reread(document)).toEqual(document);
  });

  it('places a new element at whole coordinates with its size and label', () => {
    const page = parse('').pages[0]!;
    addElement(page, 'heading', -5.5, 10.6, { w: 400, h: 32.4, label: 'Heading' });
    expect(page.elements).toEqual([{ id: 'p0e0', type: 'heading', x: 0, y: 11, w: 400, h: 32, label: 'Heading', attrs: {} }]);
  });

  it.each(['not-a-type', 'constructor', ''])('refuses to add %j, which would not read back', (type) => {
    const page = parse('').pages[0]!;
    expect(addElement(page, type, 0, 0)).toBeUndefined();
    expect(page.elements).toEqual([]);
  });

  it('removes top-level items on every page with the arrows touching them or their contents', () => {
    const document = parseDocument(
      fence('component c\n  text 0 0 "x"\nend') + '\n' +
      fence('element box#a 0 0 1 1 ""\nelement c#b 0 0 1 1 ""\nrow 0 0 1 1\n  element box#n 0 0 1 1 ""\nend\narrow a n\narrow b.p0e1 n\narrow n p0f3') + '\n' +
      fence('element box#a 0 0 1 1 ""\narrow a a'),
    );
    expect(removeItems(document.pages, ['a', 'b', 'n'])).toBe(3);
    expect(document.pages.map((p) => [ids(p.elements), p.arrows.map((a) => a.id)])).toEqual([[['p0f3'], ['p0a7']], [[], []]]);
  });

  it('edits a component body in place, arrows and slot markers among its entries', () => {
    const body: BodyEntry[] = parse('component c\n  element box#a 0 0 1 1 ""\n  slot\n  arrow a a\n  text 0 0 "b"\nend').components[0]!.body;
    const page = { id: '__edit__c', elements: body, arrows: [] };
    expect(removeItems([page], ['a'])).toBe(1);
    expect(page.elements).toBe(body);
    expect(ids(body)).toEqual(['slot', 'p0e3']);
    expect(reorder([page], ['p0e3'], 'back')).toBe(true);
    expect(ids(body)).toEqual(['p0e3', 'slot']);
  });

  it('duplicates primitives only, 12 px right and down, sharing nothing with the original', () => {
    const document = parse('element box#a 10 20 30 40 "A" k=1\nrow#r 0 0 1 1\nend');
    const page = document.pages[0]!;
    expect(duplicateItems(page, ['a', 'r'])).toEqual(['p0e0']);
    const copy = page.elements[2] as PrimitiveElement;
    expect(copy).toEqual({ id: 'p0e0', type: 'box', x: 22, y: 32, w: 30, h: 40, label: 'A', attrs: { k: 1 } });
    copy.attrs.k = 2;
    expect((page.elements[0] as PrimitiveElement).attrs.k).toBe(1);
    expect(reread(document)).toEqual(document);
  });
});

describe('moving and resizing', () => {
  const item = (extra: Partial<PrimitiveElement> = {}): PlacedItem => ({ id: 'a', type: 'box', x: 100, y: 100, w: 100, h: 50, label: '', attrs: {}, ...extra });
  const box = { x: 100, y: 100, w: 100, h: 50 };

  it.each([
    ['e', 30, 0, { x: 100, y: 100, w: 130, h: 50 }],
    ['s', 0, -20, { x: 100, y: 100, w: 100, h: 30 }],
    ['w', -30.4, 0, { x: 70, y: 100, w: 130, h: 50 }],
    ['nw', 10, 10, { x: 110, y: 110, w: 90, h: 40 }],
    ['se', 5.6, 5.4, { x: 100, y: 100, w: 106, h: 55 }],
    ['w', 200, 0, { x: 184, y: 100, w: 16, h: 50 }],
    ['e', -500, 0, { x: 100, y: 100, w: 16, h: 50 }],
    ['n', 0, 80, { x: 100, y: 134, w: 100, h: 16 }],
    ['w', -300, 0, { x: 0, y: 100, w: 200, h: 50 }],
  ] as const)('from %s by (%d, %d) gives %o, stopping at 16 × 16 and the top-left corner', (edge, dx, dy, after) => {
    const target = item();
    expect(resizeItem(target, edge as ResizeEdge, dx, dy, box)).toBe(true);
    expect(target).toMatchObject(after);
  });

  it('keeps an auto size of a row and reports an unchanged resize', () => {
    const row = parse('row 100 100 auto 50\nend').pages[0]!.elements[0] as PlacedItem;
    expect(resizeItem(row, 'se', 40, 10, box)).toBe(true);
    expect(row).toMatchObject({ w: 'auto', h: 60 });
    expect(resizeItem(row, 'se', 40, 10, box)).toBe(false);
    expect(resizeItem(row, 'e', Number.NaN, 0, box)).toBe(false);
  });

  it('moves by whole pixels, not past the top-left corner', () => {
    const target = item({ x: 10, y: 10 });
    expect(moveItem(target, -20, 2.6)).toBe(true);
    expect(target).toMatchObject({ x: 0, y: 13 });
    expect(moveItem(target, -5, 0.2)).toBe(false);
    expect(moveItem(target, Number.POSITIVE_INFINITY, 0)).toBe(false);
  });

  it("moves an instance's contents with it at once, computed boxes included, but not a primitive's own child positions", () => {
    const document = parse('component c\n  row 0 0 auto auto\n    element card 1 1 10 10 "" :\n      text 2 2 "in"\n    end\n  end\nend\nelement c 10 10 100 100 ""');
    const instance = document.pages[0]!.elements[0] as ComponentInstance;
    const card = findItem(document.pages, 'p0c1.p0e2') as PrimitiveElement;
    card.computed = { x: 11, y: 11, w: 10, h: 10 };
    (card.children![0] as PrimitiveElement).computed = { x: 13, y: 13, w: 1, h: 1 };
    expect(moveItem(instance, 30, 0)).toBe(true);
    expect(instance.expanded[0]).toMatchObject({ x: 40, y: 10 });
    expect(card).toMatchObject({ x: 41, y: 11, computed: { x: 41, y: 11 }, children: [{ x: 2, y: 2, computed: { x: 43, y: 13 } }] });
  });
});

describe('labels, attributes and order', () => {
  const document = () => parse('component c(t)\nend\nelement button#b 0 0 1 1 "Go"\nrow#r 0 0 1 1\n  element label#l 0 0 1 1 "deep"\nend\nelement c#i 0 0 1 1 "" t=1');

  it('sets labels of primitives at any depth, nothing else', () => {
    const d = document();
    expect([setLabel(d.pages, 'l', 'new'), setLabel(d.pages, 'r', 'x'), setLabel(d.pages, 'i', 'x'), setLabel(d.pages, 'l', 'new')]).toEqual([true, false, false, false]);
    expect(findItem(d.pages, 'l')).toMatchObject({ label: 'new' });
  });

  it.each([
    ['a primitive attribute', 'b', 'fontSize', 14, true, { attrs: { fontSize: 14 } }],
    ['an instance parameter as text', 'i', 't', 5, true, { params: { t: '5' } }],
    ['removing a parameter', 'i', 't', undefined, true, { params: {} }],
    ['removing an absent attribute', 'b', 'nope', undefined, false, { attrs: {} }],
    ['a row attribute', 'r', 'k', 1, false, { gap: 0 }],
    ['a flex key the text keeps as a field', 'b', 'grow', 1, false, { attrs: {} }],
    ['a container key', 'b', 'direction', 'row', false, { attrs: {} }],
    ['an id', 'b', 'id', 'other', false, { id: 'b' }],
    ['a key that is no word', 'b', 'a=b', 1, false, { attrs: {} }],
    ['a flex key of an instance', 'i', 'basis', 1, false, { params: { t: '1' } }],
  ])('%s', (_, id, key, value, changed, after) => {
    const d = document();
    expect(setAttr(d.pages, id, key, value)).toBe(changed);
    expect(findItem(d.pages, id)).toMatchObject(after);
    expect(reread(d)).toEqual(d);
  });

  it('keeps a __proto__ attribute as data', () => {
    const d = document();
    expect(setAttr(d.pages, 'b', '__proto__', 'x')).toBe(true);
    const attrs = (findItem(d.pages, 'b') as PrimitiveElement).attrs;
    expect(Object.getOwnPropertyDescriptor(attrs, '__proto__')?.value).toBe('x');
    expect(reread(d)).toEqual(d);
  });

  it.each([
    ['forward', ['c'], ['a', 'b', 'c'], false],
    ['forward', ['a'], ['b', 'a', 'c'], true],
    ['forward', ['a', 'b'], ['c', 'a', 'b'], true],
    ['backward', ['c'], ['a', 'c', 'b'], true],
    ['backward', ['a'], ['a', 'b', 'c'], false],
    ['front', ['a', 'b'], ['c', 'a', 'b'], true],
    ['back', ['c', 'b'], ['b', 'c', 'a'], true],
    ['front', ['x'], ['a', 'b', 'c'], false],
  ] as const)('%s %j', (how, listed, order, changed) => {
    const page = parse('element box#a 0 0 1 1 ""\nelement box#b 0 0 1 1 ""\nelement box#c 0 0 1 1 ""').pages[0]!;
    expect(reorder([page], listed, how as ZOrder)).toBe(changed);
    expect(ids(page.elements)).toEqual(order);
  });
});
