import { describe, expect, it } from 'vitest';
import {
  componentTable, createComponent, deleteComponent, instantiate, promoteToComponent, updateInstanceParams,
} from './componentEdits';
import { ComponentMutationError } from './errors';
import { NESTING_MESSAGE } from './limits';
import type { BodyEntry, VimoraDocument } from './model';
import { importedComponents, parseDocument } from './parse';
import { components, countInstances, findItem, instances } from './queries';
import { serializeDocument } from './serialize';

const fence = (body: string) => '```vimora\n' + body + '\n```';
const parse = (...bodies: string[]) => parseDocument(bodies.map(fence).join('\n'));
const ids = (entries: readonly BodyEntry[]) => entries.map((e) => ('id' in e ? e.id : e.kind));
const reread = (document: VimoraDocument, imports?: string) => parseDocument(serializeDocument(document), imports ? { imports } : {});

function refusal(change: () => unknown): string {
  try {
    change();
  } catch (error) {
    expect(error).toBeInstanceOf(ComponentMutationError);
    return (error as Error).message;
  }
  throw new Error('not refused');
}

describe('creating components', () => {
  it('appends a definition with trimmed parameters and one box for an empty body', () => {
    const document = parse('');
    createComponent(document, { name: 'card-x', params: [' title ', '', 'sub'] });
    expect(document.components).toEqual([{
      name: 'card-x', params: ['title', 'sub'], body: [{ id: 'c0', type: 'box', x: 0, y: 0, w: 200, h: 100, label: '', attrs: {} }],
    }]);
    expect(reread(document)).toEqual(document);
  });

  it.each([
    ['1card', [], 'Invalid component name "1card" (must match /^[A-Za-z][A-Za-z0-9_-]*$/)'],
    ['button', [], 'Component name "button" collides with a built-in element type'],
    ['taken', [], 'Component "taken" already exists'],
    ['ok', ['a-b'], 'Component "ok" has invalid param "a-b" (must match /^[A-Za-z_][A-Za-z0-9_]*$/)'],
    ['ok', ['a', ' a'], 'Component "ok" has duplicate param "a"'],
  ])('refuses %s %j', (name, params, message) => {
    const document = parse('component taken\nend');
    expect(refusal(() => createComponent(document, { name, params }))).toBe(message);
    expect(document.components).toHaveLength(1);
  });
});

describe('deleting components', () => {
  const text = [
    'component c\n  slot\nend\ncomponent holder\n  slot\nend',
    'element c#top 0 0 1 1 ""\nrow 0 0 1 1\n  element c#inrow 0 0 1 1 ""\nend\nelement holder#h 0 0 1 1 "" :\n  element c#inslot 0 0 1 1 ""\nend\narrow top h\narrow h inslot\narrow h h',
    'element c#other 0 0 1 1 ""',
  ];

  it('counts the instances at every depth on every page and refuses while any remain', () => {
    const document = parse(...text);
    expect(countInstances(document.pages, 'c')).toBe(4);
    expect(refusal(() => deleteComponent(document, 'c'))).toBe(
      'Cannot delete component "c": 4 instance(s) still reference it. Pass { deleteInstances: true } to drop them.',
    );
    expect(document.components).toHaveLength(2);
  });

  it('removes the instances everywhere, their copies in expansions and the arrows touching them', () => {
    const document = parse(...text);
    expect(deleteComponent(document, 'c', { deleteInstances: true })).toBe(true);
    const [first, second] = document.pages;
    expect(ids(first!.elements)).toEqual(['p0f2', 'h']);
    expect(first!.elements[0]).toMatchObject({ children: [] });
    expect(first!.elements[1]).toMatchObject({ slots: { '': [] }, expanded: [] });
    expect(first!.arrows.map((a) => [a.from, a.to])).toEqual([['h', 'h']]);
    expect(second!.elements).toEqual([]);
    expect(document.components.map((c) => c.name)).toEqual(['holder']);
    expect(() => reread(document)).not.toThrow();
  });

  it('refuses while another definition, local or imported, uses it', () => {
    const local = parse('component c\nend\ncomponent d\n  row 0 0 1 1\n    element c 0 0 1 1 ""\n  end\nend');
    expect(refusal(() => deleteComponent(local, 'c'))).toBe('Cannot delete component "c": component "d" uses it');
    const kit = fence('component k\n  element c 0 0 1 1 ""\nend');
    const withImport = parseDocument(fence('component c\nend'), { imports: kit });
    expect(refusal(() => deleteComponent(withImport, 'c', { imported: importedComponents(kit, withImport.components) }))).toBe(
      'Cannot delete component "c": component "k" uses it',
    );
    expect(deleteComponent(withImport, 'missing')).toBe(false);
  });
});

describe('instances', () => {
  it('instantiates local components only, with an id no item on the page uses', () => {
    const document = parse('component card-x\n  text 0 0 "x"\nend\nrow 0 0 1 1\n  element card-x#card-x0 0 0 1 1 ""\nend');
    const page = document.pages[0]!;
    expect(instantiate(document, page, 'card-x', 10.4, -3, { w: 50 })).toBe('card-x1');
    expect(page.elements[1]).toEqual({
      kind: 'component-instance', id: 'card-x1', componentName: 'card-x', x: 10, y: 0, w: 50, h: 120, params: {}, expanded: [],
    });
    expect(reread(document).pages[0]!.elements[1]).toMatchObject({ id: 'card-x1', expanded: [{ id: 'card-x1.p0e1' }] });
    expect(refusal(() => instantiate(document, page, 'box', 0, 0))).toBe('Cannot instantiate "box": no such local component');
  });

  it('replaces the parameters of an instance, dropping empty ones, and expands it again', () => {
    const document = parse('component c(a, b)\n  text 0 0 "$a/$b"\nend\nelement c#i 5 5 1 1 "" a=1 b=2');
    const table = componentTable(document);
    expect(updateInstanceParams(document.pages, 'i', { a: 'x', b: '' }, table)).toBe(true);
    expect(findItem(document.pages, 'i')).toMatchObject({ params: { a: 'x' }, expanded: [{ label: 'x/', x: 5 }] });
    expect(updateInstanceParams(document.pages, 'nope', {}, table)).toBe(false);
    expect(refusal(() => updateInstanceParams(document.pages, 'i', { grow: '1' }, table))).toBe('Cannot set parameter "grow" of "i"');
    expect(refusal(() => updateInstanceParams(document.pages, 'i', {}, new Map()))).toBe('Unknown component "c"');
    expect(findItem(document.pages, 'i')).toMatchObject({ params: { a: 'x' } });
  });

  it('lists local components, then imported ones no local one overrides, counting instances on the page at every depth', () => {
    const kit = fence('component k\nend\ncomponent c\nend');
    const document = parseDocument(fence('component c\nend\nelement c 0 0 1 1 ""\nrow 0 0 1 1\n  element k 0 0 1 1 ""\nend'), { imports: kit });
    const page = document.pages[0]!;
    const imported = importedComponents(kit).map((definition) => ({ definition, hint: 'kit.md' }));
    expect(components(document, page, imported).map(({ name, origin, instanceCount, hint }) => ({ name, origin, instanceCount, hint }))).toEqual([
      { name: 'c', origin: 'local', instanceCount: 1, hint: undefined },
      { name: 'k', origin: 'imported', instanceCount: 1, hint: 'kit.md' },
    ]);
    expect(instances(page).map((i) => i.componentName)).toEqual(['c', 'k']);
  });
});

describe('promoting a selection', () => {
  const page = 'element box#a 10 20 50 50 "Hi $name"\nelement box#b 100 40 50 50 "${title}!"\nelement box#c 0 0 5 5 ""\narrow a c\narrow c b\narrow c c';

  it('makes a definition of the items moved to its corner and one instance in their place', () => {
    const document = parse(page);
    expect(promoteToComponent(document, document.pages[0]!, { name: 'pair', ids: ['b', 'a'] })).toEqual({ instanceId: 'pair0', componentName: 'pair' });
    expect(document.components[0]).toMatchObject({
      name: 'pair', params: ['name', 'title'],
      body: [{ id: 'a', x: 0, y: 0 }, { id: 'b', x: 90, y: 20 }],
    });
    const after = document.pages[0]!;
    expect(ids(after.elements)).toEqual(['c', 'pair0']);
    expect(after.elements[1]).toMatchObject({ x: 10, y: 20, w: 140, h: 70, params: {} });
    expect(after.arrows.map((a) => [a.from, a.to])).toEqual([['c', 'c']]);
    expect(reread(document).pages[0]!.elements[1]).toMatchObject({ expanded: [{ id: 'pair0.a', x: 10, y: 20, label: 'Hi ' }, { id: 'pair0.b' }] });
  });

  it('writes items with children and slot content into a body that reads back', () => {
    const document = parse(
      'component holder\n  slot\n  slot side\nend',
      'element card#k 10 10 100 100 "" :\n  text 0 0 "in"\nend\nelement holder#h 0 0 1 1 "" :\n  text 0 0 "d"\n  slot side\n    element button 0 0 1 1 "s"\n  end\nend',
    );
    promoteToComponent(document, document.pages[0]!, { name: 'both', ids: ['k', 'h'], params: [' '] });
    const again = reread(document);
    expect(again.components[1]!.body).toMatchObject([{ id: 'k', children: [{ label: 'in' }] }, { id: 'h', slots: { '': [{ label: 'd' }], side: [{ label: 's' }] } }]);
    expect(reread(again)).toEqual(again);
  });

  it.each([
    [[], 'pair', 'Cannot promote: no items selected'],
    [['a'], 'button', 'Component name "button" collides with a built-in element type'],
    [['a'], 'taken', 'A component named "taken" already exists'],
    [['a', 'nested'], 'pair', `Cannot promote: item "nested" is not a top-level element on the current page (nested items can't be lifted in v1)`],
  ])('refuses %j as %s', (selected, name, message) => {
    const document = parse('component taken\nend', `${page}\nrow 0 0 1 1\n  element box#nested 0 0 1 1 ""\nend`);
    const before = serializeDocument(document);
    expect(refusal(() => promoteToComponent(document, document.pages[0]!, { name, ids: selected }))).toBe(message);
    expect(serializeDocument(document)).toBe(before);
  });

  it('refuses, leaving the document as it was, when the new text would not parse', () => {
    const deep = 'row 0 0 1 1\n'.repeat(200) + 'element box 0 0 1 1 ""\n' + 'end\n'.repeat(200);
    const document = parse(deep);
    const before = serializeDocument(document);
    expect(refusal(() => promoteToComponent(document, document.pages[0]!, { name: 'deep', ids: ['p0f1'] }))).toBe(`Cannot promote: ${NESTING_MESSAGE}`);
    expect(serializeDocument(document)).toBe(before);
    expect(document.components).toEqual([]);
  });
});
