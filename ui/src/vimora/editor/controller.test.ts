import { beforeAll, describe, expect, it } from 'vitest';
import { createCanvas, Path2D } from '@napi-rs/canvas';
import { ComponentMutationError, VimoraParseError } from '../errors';
import { initYoga } from '../layout';
import { boxOf, type ComponentInstance, type PlacedItem, type VimoraItem } from '../model';
import { parseDocument } from '../parse';
import { serializeDocument } from '../serialize';
import { SELECTION } from '../render/sketch';
import { VimoraEditorController, type VimoraEditorEvents, type VimoraEditorOptions } from './controller';
import { undoAll } from './testSupport';

beforeAll(() => initYoga());

const SCREEN = [
  '# the sign-in form',
  'element button#save 10 10 100 30 "Save"',
  '',
  'element input#name 200 10 120 30 "Name"',
  'row#bar 0 100 300 40 gap=4',
  '  element label#title 0 0 50 20 "A"',
  '  element button#go 0 0 50 20 "B"',
  'end',
  'arrow save name',
].join('\n');

const WITH_CARD = [
  '```vimora',
  'component card-x(title)',
  '  element card#frame 0 0 200 100 "$title"',
  '  element button#ok 10 50 60 30 "OK"',
  'end',
  '```',
  '',
  '```vimora:Main',
  'element card-x#one 10 10 200 100 "" title=One',
  'element box#free 300 10 50 50 ""',
  '```',
].join('\n');

const TWO_PAGES = [
  '```vimora:Home',
  'element button#save 10 10 100 30 "Save"',
  'element label#hint 10 60 100 20 "Hint"',
  '```',
  '',
  '```vimora:Settings',
  'element button#save 50 50 80 30 "Save"',
  '```',
].join('\n');

type Recorded = { [K in keyof VimoraEditorEvents]: [K, VimoraEditorEvents[K]] }[keyof VimoraEditorEvents];

function open(code = SCREEN, options: VimoraEditorOptions = {}) {
  const editor = new VimoraEditorController({ code, ...options });
  const events: Recorded[] = [];
  for (const name of ['change', 'select', 'page', 'error'] as const) {
    editor.on(name, (detail: VimoraEditorEvents[typeof name]) => events.push([name, detail] as Recorded));
  }
  const names = () => events.map(([name]) => name);
  const clear = () => events.splice(0);
  return { editor, events, names, clear };
}

const instance = (editor: VimoraEditorController, id: string) => editor.findItem(id) as ComponentInstance;
const labels = (items: readonly VimoraItem[]) => items.map((i) => (i.kind === undefined ? i.label : i.kind));

describe('edits of the page shown', () => {
  it.each([
    ['move', (e: VimoraEditorController) => e.move(['save'], 5, 7.4), 'element button#save 15 17 100 30 "Save"'],
    ['resize', (e: VimoraEditorController) => e.resize('save', 'se', 10, 10, e.boxOf('save')!), 'element button#save 10 10 110 40 "Save"'],
    ['setLabel', (e: VimoraEditorController) => e.setLabel('go', 'Run'), '  element button#go 0 0 50 20 "Run"'],
    ['setAttr', (e: VimoraEditorController) => e.setAttr('save', 'border', 2), '"Save" border=2'],
    ['addElement', (e: VimoraEditorController) => e.addElement('badge', 5, 6, { w: 30, h: 10, label: 'New' }), 'element badge#p0e0 5 6 30 10 "New"'],
    ['bringToFront', (e: VimoraEditorController) => e.bringToFront(['save']), 'end\nelement button#save'],
    ['sendToBack', (e: VimoraEditorController) => e.sendToBack(['bar']), ':Page 1\nrow#bar'],
    ['bringForward', (e: VimoraEditorController) => e.bringForward(['save']), '"Name"\nelement button#save'],
    ['sendBackward', (e: VimoraEditorController) => e.sendBackward(['bar']), '"Save"\nrow#bar'],
  ])('%s writes the change, records one step and announces it', (_, act, written) => {
    const { editor, events, clear } = open();
    expect(act(editor)).toBeTruthy();
    expect(editor.code).toContain(written);
    expect(editor.code).toBe(serializeDocument(editor.doc));
    expect(events).toEqual([['change', { code: editor.code, doc: editor.doc }]]);
    clear();
    expect(undoAll(editor)).toBe(1);
    expect(editor.code).toBe(SCREEN);
    expect(events).toContainEqual(['change', { code: SCREEN, doc: editor.doc }]);
  });

  it.each([
    ['a move by nothing', (e: VimoraEditorController) => e.move(['save'], 0.3, -0.2)],
    ['a move of an unknown id', (e: VimoraEditorController) => e.move(['nothing'], 5, 5)],
    ['the same label', (e: VimoraEditorController) => e.setLabel('save', 'Save')],
    ['an attribute of a row', (e: VimoraEditorController) => e.setAttr('bar', 'border', 2)],
    ['an unknown element type', (e: VimoraEditorController) => e.addElement('no-such-type', 0, 0)],
    ['the topmost brought forward', (e: VimoraEditorController) => e.bringForward(['bar'])],
  ])('%s changes nothing and says nothing', (_, act) => {
    const { editor, events } = open();
    expect(act(editor)).toBeFalsy();
    expect(events).toEqual([]);
    expect([editor.code, editor.canUndo]).toEqual([SCREEN, false]);
  });

  it.each([
    ['move', (e: VimoraEditorController) => e.move(['title'], 5, 0), 'Cannot move nested item title'],
    ['resize', (e: VimoraEditorController) => e.resize('go', 'e', 5, 0, e.findItem('go')!.computed!), 'Cannot resize nested item go'],
  ])('refuses to %s a nested item with an error', (_, act, message) => {
    const { editor, events } = open();
    expect(act(editor)).toBe(false);
    expect(events).toEqual([['error', { message }]]);
    expect(editor.code).toBe(SCREEN);
  });

  it('removes items with their arrows and drops them from the selection', () => {
    const { editor, events, clear } = open();
    editor.select(['save', 'name']);
    clear();
    expect(editor.removeItems(['save', 'nothing'])).toBe(1);
    expect(editor.code).not.toMatch(/arrow|#save/);
    expect(events).toEqual([['change', { code: editor.code, doc: editor.doc }], ['select', { ids: ['name'] }]]);
  });

  it('duplicates a button 12 px right and down and selects the copy, but not a row', () => {
    const { editor, names } = open();
    editor.select(['bar']);
    expect(editor.duplicateItems()).toEqual([]);
    expect([editor.selection, editor.canUndo, names()]).toEqual([['bar'], false, ['select']]);
    editor.select(['save']);
    const [copy] = editor.duplicateItems();
    expect(editor.selection).toEqual([copy]);
    expect(editor.boxOf(copy!)).toEqual({ x: 22, y: 22, w: 100, h: 30 });
    expect(names()).toEqual(['select', 'select', 'change', 'select']);
  });

  it('stops a north-west resize dragged past the opposite corner at 16×16', () => {
    const { editor } = open();
    const origin = editor.boxOf('save')!;
    editor.beginTransaction();
    for (const d of [100, 300, 500]) editor.resize('save', 'nw', d, d, origin, { commit: false });
    editor.commitTransaction();
    expect(editor.boxOf('save')).toEqual({ x: 94, y: 24, w: 16, h: 16 });
    expect(undoAll(editor)).toBe(1);
  });
});

describe('selection', () => {
  it.each([
    [[], ['save'], 'replace', ['save'], true],
    [['save'], ['save'], 'replace', ['save'], false],
    [['save', 'name'], ['name', 'save'], 'replace', ['save', 'name'], false],
    [['save'], ['name'], 'add', ['save', 'name'], true],
    [['save'], ['save'], 'add', ['save'], false],
    [['save', 'name'], ['name', 'bar'], 'toggle', ['save', 'bar'], true],
  ] as const)('from %j, %j with %s gives %j (announced: %s)', (before, ids, mode, after, announced) => {
    const { editor, events, clear } = open();
    editor.select(before);
    clear();
    editor.select(ids, mode);
    expect(editor.selection).toEqual(after);
    expect(events).toEqual(announced ? [['select', { ids: after }]] : []);
  });

  it('stops telling a handler once it unsubscribed', () => {
    const editor = new VimoraEditorController({ code: SCREEN });
    const seen: string[][] = [];
    const off = editor.on('select', ({ ids }) => seen.push(ids));
    editor.select(['save']);
    off();
    editor.select(['name']);
    expect(seen).toEqual([['save']]);
  });

  it('announces clearing only when something was selected', () => {
    const { editor, names } = open();
    editor.clearSelection();
    editor.select(['save']);
    editor.clearSelection();
    expect([editor.selection, names()]).toEqual([[], ['select', 'select']]);
  });

  it.each([
    [[], 1, 'save'],
    [[], -1, 'bar'],
    [['save'], 1, 'name'],
    [['bar'], 1, 'save'],
    [['save'], -1, 'bar'],
    [['save', 'name'], 1, 'bar'],
    [['name', 'bar'], -1, 'save'],
    [['title'], 1, 'save'],
  ] as const)('from %j, the next in direction %s is %s', (before, direction, next) => {
    const { editor, events, clear } = open();
    editor.select(before);
    clear();
    editor.selectNext(direction);
    expect(events).toEqual([['select', { ids: [next] }]]);
  });

  it.each([
    [['bar'], 1],
    [['save'], -1],
    [['save', 'bar'], 1],
  ] as const)('from %j in direction %s without wrapping, the selection stays', (before, direction) => {
    const { editor, events, clear } = open();
    editor.select(before);
    clear();
    expect([editor.selectNext(direction, { wrap: false }), events]).toEqual([false, []]);
  });
});

describe('a click is not an edit', () => {
  it('press and release without movement: no change, no undo step', () => {
    const { editor, names } = open();
    editor.select(['save']);
    editor.beginTransaction();
    editor.commitTransaction();
    expect([names(), editor.canUndo, editor.code]).toEqual([['select'], false, SCREEN]);
  });

  it('a drag that ends where it started records nothing', () => {
    const { editor, names } = open();
    editor.beginTransaction();
    editor.move(['save'], 20, 0, { commit: false });
    editor.move(['save'], -20, 0, { commit: false });
    editor.commitTransaction();
    expect([names(), editor.canUndo]).toEqual([[], false]);
  });

  it('a drag by (35, 0) is one step, announced once at its end, and undone at once', () => {
    const { editor, events, names, clear } = open();
    editor.beginTransaction();
    for (const dx of [10, 15, 10]) editor.move(['save'], dx, 0, { commit: false });
    expect(names()).toEqual([]);
    editor.commitTransaction();
    expect(editor.boxOf('save')).toMatchObject({ x: 45, y: 10 });
    expect(events).toEqual([['change', { code: editor.code, doc: editor.doc }]]);
    clear();
    expect(editor.undo()).toBe(true);
    expect([editor.code, editor.canUndo, editor.canRedo]).toEqual([SCREEN, false, true]);
    expect(events.filter(([name]) => name === 'change')).toEqual([['change', { code: SCREEN, doc: editor.doc }]]);
    expect(editor.redo()).toBe(true);
    expect(editor.boxOf('save')).toMatchObject({ x: 45, y: 10 });
  });

  it('moves made one at a time, as with arrow keys, are a step each', () => {
    const { editor } = open();
    for (let i = 0; i < 3; i++) editor.move(['save'], 10, 0);
    expect(editor.boxOf('save')).toMatchObject({ x: 40 });
    expect(undoAll(editor)).toBe(3);
  });

  it('keeps as many steps as its history limit', () => {
    const { editor } = open(SCREEN, { historyLimit: 2 });
    for (let i = 0; i < 3; i++) editor.move(['save'], 10, 0);
    expect(undoAll(editor)).toBe(2);
    expect(editor.boxOf('save')).toMatchObject({ x: 20 });
  });
});

describe('the text as written', () => {
  it('is the code until an edit changes the document, and again once edits are undone', () => {
    const { editor } = open();
    editor.select(['save']);
    editor.beginTransaction();
    editor.commitTransaction();
    expect(editor.code).toBe(SCREEN);
    editor.move(['save'], 5, 0);
    expect(editor.code).toBe(serializeDocument(editor.doc));
    expect(editor.code).not.toBe(SCREEN);
    editor.move(['save'], -5, 0);
    expect(editor.code).toBe(SCREEN);
    editor.setLabel('save', 'Keep');
    editor.undo();
    expect(editor.code).toBe(SCREEN);
  });

  it('survives reading it again with imports', () => {
    const { editor } = open();
    editor.setImports('```vimora\ncomponent spare\n  element box 0 0 10 10 ""\nend\n```');
    expect(editor.code).toBe(SCREEN);
    expect(editor.components().map((c) => [c.name, c.origin])).toEqual([['spare', 'imported']]);
  });

  it('survives opening and leaving a component', () => {
    const { editor } = open(WITH_CARD);
    editor.enterComponentEditMode('card-x');
    editor.exitComponentEditMode();
    expect(editor.code).toBe(WITH_CARD);
  });
});

describe('text that does not parse', () => {
  const BAD = 'element box 0 0 wide 1 ""';
  const problem = (() => {
    try {
      parseDocument(BAD, { raw: true });
    } catch (error) {
      if (error instanceof VimoraParseError) return { message: error.message, line: error.line };
    }
    throw new Error('the fixture parses');
  })();

  it('is refused by setCode, which leaves the document as it was', () => {
    const { editor, events } = open();
    expect(() => editor.setCode(BAD)).toThrow(problem.message);
    expect([editor.code, editor.parseError, editor.readonly, events]).toEqual([SCREEN, undefined, false, []]);
  });

  it.each([
    ['the constructor', () => new VimoraEditorController({ code: BAD })],
    ['setCode asked to keep it', () => {
      const editor = new VimoraEditorController({ code: SCREEN });
      editor.setCode(BAD, { keepUnparsed: true });
      return editor;
    }],
  ])('is kept read-only by %s, so nothing overwrites it', (_, make) => {
    const editor = make();
    expect([editor.code, editor.parseError, editor.readonly]).toEqual([BAD, problem, true]);
    editor.setReadonly(false);
    expect(editor.addElement('box', 0, 0)).toBeUndefined();
    expect([editor.code, editor.readonly]).toEqual([BAD, true]);
    editor.setCode(SCREEN);
    expect([editor.parseError, editor.readonly]).toEqual([undefined, false]);
  });
});

describe('imports', () => {
  const SIBLING = '```vimora\ncomponent card-x(title)\n  element card 0 0 100 60 "$title"\nend\n```';
  const USES = 'element card-x#c 10 10 100 60 "" title=Hi';

  it("open a block that uses a sibling block's component", () => {
    const editor = new VimoraEditorController({ code: USES });
    expect(editor.parseError).toBeDefined();
    editor.setImports(SIBLING);
    expect([editor.parseError, editor.readonly, editor.code]).toEqual([undefined, false, USES]);
    expect(labels(instance(editor, 'c').expanded)).toEqual(['Hi']);
    editor.setImports(null);
    expect([editor.code, editor.readonly]).toEqual([USES, true]);
  });

  it('do not make an imported component instantiable here', () => {
    const { editor, events } = open(USES, { imports: SIBLING });
    expect(editor.addInstance('card-x', 0, 0)).toBeUndefined();
    expect(events).toEqual([['error', { message: 'Cannot instantiate "card-x": no such local component' }]]);
    expect(editor.code).toBe(USES);
  });

  it('count as the same when absent, null or empty', () => {
    const { editor } = open(SCREEN, { imports: '' });
    editor.move(['save'], 1, 0);
    for (const none of [null, undefined, '']) editor.setImports(none);
    expect([editor.imports, editor.canUndo]).toEqual([undefined, true]);
  });
});

describe('pages', () => {
  it('switch by index, id or name, announcing the page and the empty selection', () => {
    const { editor, events, clear } = open(TWO_PAGES);
    editor.select(['save']);
    clear();
    editor.setPage('Settings');
    editor.setPage(1);
    editor.setPage('Nowhere');
    expect(events).toEqual([['page', { pageId: 'p1' }], ['select', { ids: [] }]]);
    editor.setPage('p0');
    expect(editor.currentPage.name).toBe('Home');
  });

  it('confine operations to the page shown, where ids may repeat', () => {
    const { editor } = open(TWO_PAGES);
    editor.setPage('Settings');
    expect(editor.boxOf('save')).toMatchObject({ x: 50, y: 50 });
    expect([editor.findItem('hint'), editor.setLabel('hint', 'x'), editor.move(['hint'], 5, 0)]).toEqual([undefined, false, false]);
    expect(editor.removeItems(['save'])).toBe(1);
    const [home, settings] = editor.doc.pages;
    expect(home!.elements.map((e) => e.kind === undefined && e.id)).toEqual(['save', 'hint']);
    expect(settings!.elements).toEqual([]);
  });

  it('keep their place through undo and redo of an edit on another page', () => {
    const { editor, names, clear } = open(TWO_PAGES);
    editor.setPage(1);
    editor.move(['save'], 5, 0);
    const moved = editor.code;
    editor.setPage(0);
    clear();
    editor.undo();
    expect(editor.doc.pages[1]!.elements[0]).toMatchObject({ x: 50 });
    expect([editor.currentPageId, names()]).toEqual(['p0', ['select', 'change']]);
    editor.redo();
    expect([editor.code, editor.currentPageId]).toEqual([moved, 'p0']);
  });

  it('keep the page open when new text still has it', () => {
    const { editor, events } = open(TWO_PAGES, { page: 'Settings' });
    editor.setCode(TWO_PAGES.replace('"Save"\n```\n\n', '"Save!"\n```\n\n'));
    editor.setCode('element box 0 0 10 10 ""');
    expect([editor.currentPageId, events]).toEqual(['p0', []]);
  });
});

describe('components', () => {
  it('promote two elements to one instance of a new definition, which is selected', () => {
    const code = 'element box#a 10 20 50 50 ""\nelement box#b 100 40 50 50 ""\narrow a b';
    const { editor, events } = open(code);
    expect(editor.promoteToComponent({ ids: ['a', 'b'], name: 'card-x' })).toEqual({ instanceId: 'card-x0', componentName: 'card-x' });
    expect(editor.code).toMatch(/^```vimora\ncomponent card-x\n[\s\S]*\nend\n```/);
    expect(editor.code).toContain('element card-x#card-x0 10 20 140 70');
    expect(editor.code).not.toContain('arrow');
    expect(editor.code.split(':Page 1\n')[1]).toBe('element card-x#card-x0 10 20 140 70 ""\n```');
    expect(instance(editor, 'card-x0').expanded.map((e) => e.kind === undefined && boxOf(e))).toEqual([
      { x: 10, y: 20, w: 50, h: 50 },
      { x: 100, y: 40, w: 50, h: 50 },
    ]);
    expect(events).toEqual([['change', { code: editor.code, doc: editor.doc }], ['select', { ids: ['card-x0'] }]]);
    expect(editor.components()).toMatchObject([{ name: 'card-x', origin: 'local', instanceCount: 1 }]);
    editor.undo();
    expect(editor.code).toBe(code);
  });

  it('add an instance of a local component, expanded at once', () => {
    const { editor, names } = open(WITH_CARD);
    const id = editor.addInstance('card-x', 400, 0);
    expect(id).toBe('card-x0');
    expect(instance(editor, id!).expanded.map((e) => e.kind === undefined && boxOf(e))).toMatchObject([{ x: 400, y: 0 }, { x: 410, y: 50 }]);
    expect(editor.instances('card-x').map((i) => i.id)).toEqual(['one', 'card-x0']);
    expect(names()).toEqual(['change']);
  });

  it('create, update and delete through the model, raising its refusals', () => {
    const { editor, events, clear } = open(WITH_CARD);
    editor.createComponent({ name: 'panel', params: ['a'] });
    expect(editor.code).toContain('component panel(a)');
    expect(() => editor.createComponent({ name: 'button' })).toThrow(ComponentMutationError);
    expect(editor.updateInstanceParams('one', { title: 'Two' })).toBe(true);
    expect(labels(instance(editor, 'one').expanded)).toEqual(['Two', 'OK']);
    expect(() => editor.deleteComponent('card-x')).toThrow('1 instance(s) still reference it');
    editor.select(['one', 'free']);
    clear();
    expect(editor.deleteComponent('card-x', { deleteInstances: true })).toBe(true);
    expect(editor.code).not.toContain('card-x');
    expect(events).toEqual([['change', { code: editor.code, doc: editor.doc }], ['select', { ids: ['free'] }]]);
    expect(undoAll(editor)).toBe(3);
    expect(editor.code).toBe(WITH_CARD);
  });
});

describe('component edit mode', () => {
  it('shows the definition as a page, announced, and goes back to the page', () => {
    const { editor, events, clear } = open(WITH_CARD);
    editor.select(['free']);
    clear();
    editor.enterComponentEditMode('card-x');
    expect(events).toEqual([['select', { ids: [] }], ['page', { pageId: '__edit__card-x' }]]);
    expect([editor.editingComponent, editor.currentPage.name, editor.currentPageId]).toEqual(['card-x', 'Editing: card-x', 'p0']);
    expect([editor.findItem('ok')?.id, editor.findItem('free')]).toEqual(['ok', undefined]);
    editor.enterComponentEditMode('card-x');
    clear();
    editor.exitComponentEditMode();
    editor.exitComponentEditMode();
    expect(events).toEqual([['select', { ids: [] }], ['page', { pageId: 'p0' }]]);
    expect(editor.editingComponent).toBeUndefined();
  });

  it('shows every instance with the body as edited once it is left, as one undo step', () => {
    const { editor } = open(WITH_CARD);
    editor.enterComponentEditMode('card-x');
    editor.move(['ok'], 20, 0);
    editor.exitComponentEditMode();
    const button = () => boxOf((editor.findItem('one') as ComponentInstance).expanded[1] as PlacedItem);
    expect(button()).toMatchObject({ x: 40, y: 60 });
    editor.undo();
    expect(button()).toMatchObject({ x: 20, y: 60 });
  });

  it('is left for another page, or the same one, opened', () => {
    const { editor, events, clear } = open(WITH_CARD);
    editor.enterComponentEditMode('card-x');
    clear();
    editor.setPage(0);
    expect([editor.editingComponent, events]).toEqual([undefined, [['page', { pageId: 'p0' }], ['select', { ids: [] }]]]);
  });

  it.each([
    ['an unknown component', 'nothing', {}],
    ['an imported component', 'spare', { imports: '```vimora\ncomponent spare\n  element box 0 0 10 10 ""\nend\n```' }],
  ])('refuses %s', (_, name, options) => {
    const { editor, events } = open(WITH_CARD, options);
    editor.enterComponentEditMode(name);
    expect(events).toEqual([['error', { message: `Cannot edit unknown or imported component "${name}"` }]]);
    expect(editor.editingComponent).toBeUndefined();
  });

  it('edits the definition itself: the text changes, and instances follow at the next reading', () => {
    const { editor } = open(WITH_CARD);
    editor.enterComponentEditMode('card-x');
    expect(editor.currentPage.elements).toBe(editor.doc.components[0]!.body);
    editor.move(['ok'], 5, 0);
    expect(editor.code).toContain('  element button#ok 15 50 60 30 "OK"');
    editor.removeItems(['frame']);
    expect(editor.code).not.toContain('#frame');
    editor.setCode(editor.code);
    expect(labels(instance(editor, 'one').expanded)).toEqual(['OK']);
  });

  it.each([
    ['adding an instance', (e: VimoraEditorController) => e.addInstance('card-x', 0, 0), 'Cannot add an instance while editing a component body'],
    ['deleting the component', (e: VimoraEditorController) => e.deleteComponent('card-x', { deleteInstances: true }),
      'Cannot delete component "card-x" while editing it'],
  ])('refuses %s while editing, with an error', (_, act, message) => {
    const { editor, events, clear } = open(WITH_CARD);
    editor.enterComponentEditMode('card-x');
    clear();
    expect(act(editor)).toBeFalsy();
    expect([events, editor.code]).toEqual([[['error', { message }]], WITH_CARD]);
  });

  it('refuses to promote while editing, raising', () => {
    const { editor } = open(WITH_CARD);
    editor.enterComponentEditMode('card-x');
    expect(() => editor.promoteToComponent({ ids: ['ok'], name: 'inner' })).toThrow(
      'Cannot promote to component while editing a component body',
    );
  });

  it('follows undo: the edit page is rebuilt, or left when its definition is gone', () => {
    const { editor, events, clear } = open(WITH_CARD);
    editor.createComponent({ name: 'panel' });
    editor.enterComponentEditMode('card-x');
    editor.move(['ok'], 5, 0);
    editor.undo();
    expect(editor.currentPage.elements).toBe(editor.doc.components[0]!.body);
    expect(editor.findItem('ok')).toMatchObject({ x: 10 });
    editor.enterComponentEditMode('panel');
    clear();
    editor.undo();
    expect(editor.editingComponent).toBeUndefined();
    expect(events.map(([name]) => name)).toEqual(['page', 'select', 'change']);
    expect(events[0]).toEqual(['page', { pageId: 'p0' }]);
  });
});

describe('read-only', () => {
  const refusals: [string, (e: VimoraEditorController) => unknown][] = [
    ['move', (e) => e.move(['free'], 5, 5)],
    ['resize', (e) => e.resize('free', 'se', 5, 5, e.boxOf('free')!)],
    ['setLabel', (e) => e.setLabel('free', 'x')],
    ['setAttr', (e) => e.setAttr('free', 'border', 1)],
    ['addElement', (e) => e.addElement('box', 0, 0)],
    ['removeItems', (e) => e.removeItems(['free'])],
    ['bringToFront', (e) => e.sendToBack(['free'])],
    ['duplicateItems', (e) => e.duplicateItems(['free'])],
    ['addInstance', (e) => e.addInstance('card-x', 0, 0)],
    ['updateInstanceParams', (e) => e.updateInstanceParams('one', { title: 'x' })],
    ['deleteComponent', (e) => e.deleteComponent('card-x', { deleteInstances: true })],
    ['enterComponentEditMode', (e) => e.enterComponentEditMode('card-x')],
  ];

  it.each(refusals)('%s does nothing', (_, act) => {
    const { editor, events } = open(WITH_CARD, { readonly: true });
    const result = act(editor);
    expect(Array.isArray(result) ? result.length : result).toBeFalsy();
    expect([events, editor.code, editor.editingComponent]).toEqual([[], WITH_CARD, undefined]);
  });

  it.each([
    ['createComponent', (e: VimoraEditorController) => e.createComponent({ name: 'panel' })],
    ['promoteToComponent', (e: VimoraEditorController) => e.promoteToComponent({ ids: ['free'], name: 'panel' })],
  ])('%s raises', (_, act) => {
    const { editor } = open(WITH_CARD, { readonly: true });
    expect(() => act(editor)).toThrow('editor is readonly');
  });

  it('undo and redo wait until editing is allowed again', () => {
    const { editor } = open(WITH_CARD);
    editor.move(['free'], 5, 0);
    editor.setReadonly(true);
    expect(editor.undo()).toBe(false);
    editor.setReadonly(false);
    expect(editor.undo()).toBe(true);
  });
});

describe('drawing', () => {
  /** Draws on a Node canvas, recording the texts written. */
  function draw(editor: VimoraEditorController) {
    const canvas = createCanvas(400, 200);
    const ctx = canvas.getContext('2d');
    const texts: string[] = [];
    const recorder = new Proxy(ctx, {
      get(target, key) {
        if (key === 'fillText') return (text: string, ...rest: [number, number]) => (texts.push(text), target.fillText(text, ...rest));
        const value: unknown = Reflect.get(target, key);
        return typeof value === 'function' ? value.bind(target) : value;
      },
      set: (target, key, value) => Reflect.set(target, key, value),
    });
    const recording = { width: 0, height: 0, getContext: () => recorder as unknown as CanvasRenderingContext2D };
    const makePath = (d: string) => new Path2D(d) as unknown as globalThis.Path2D;
    editor.render(recording, 400, 200, { makePath, random: () => 0.5 });
    const pixel = (x: number, y: number) => [...ctx.getImageData(x, y, 1, 1).data.slice(0, 3)];
    return { texts, pixel };
  }

  const rgb = (hex: string) => [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));

  it('draws the page shown with the selection handles', () => {
    const { editor } = open(WITH_CARD);
    expect(draw(editor).pixel(300, 10)).not.toEqual(rgb(SELECTION));
    editor.select(['free']);
    const { texts, pixel } = draw(editor);
    expect(pixel(300, 10)).toEqual(rgb(SELECTION));
    expect(texts).toContain('One');
  });

  it('draws the definition while it is edited', () => {
    const { editor } = open(WITH_CARD);
    editor.enterComponentEditMode('card-x');
    const { texts } = draw(editor);
    expect(texts).toContain('$title');
    expect(texts).not.toContain('One');
  });
});
