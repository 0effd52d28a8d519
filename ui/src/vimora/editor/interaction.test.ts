import { afterEach, describe, expect, it, vi } from 'vitest';
import type { VimoraEditElement } from './element';
import { ELEMENT_TYPE_MIME } from './interaction';
import { drag, key, mount, pointer, undoAll } from './testSupport';

afterEach(() => {
  document.body.innerHTML = '';
});

const SCREEN = [
  'element button#save 40 40 120 36 "Save"',
  'element input#name 200 40 120 30 "Name"',
  'row#bar 0 200 300 40 gap=4',
  '  element label#title 0 0 50 20 "A"',
  '  element button#go 0 0 50 20 "B"',
  'end',
].join('\n');

/** A local component whose body leaves most of an instance empty, and an instance of an imported one. */
const WITH_COMPONENTS = [
  '```vimora',
  'component card-x',
  '  element button#ok 10 50 60 30 "OK"',
  'end',
  '```',
  '',
  '```vimora:Main',
  'element card-x#one 10 10 200 100 ""',
  'element far-card#two 300 10 100 100 ""',
  '```',
].join('\n');

const IMPORTS = '```vimora\ncomponent far-card\n  element box#b 0 0 10 10 ""\nend\n```';

const changes = (el: VimoraEditElement) => {
  const seen: string[] = [];
  el.addEventListener('change', (e) => seen.push((e as CustomEvent<{ code: string }>).detail.code));
  return seen;
};

const focused = (el: VimoraEditElement) => el.shadowRoot!.activeElement;
const inlineEditor = (el: VimoraEditElement) => el.shadowRoot!.querySelector<HTMLElement>('[part="inline-edit"]')!;
const statusText = (el: VimoraEditElement) => el.shadowRoot!.getElementById(el.canvas.getAttribute('aria-describedby')!)!.textContent;

describe('the pointer', () => {
  it('drags the selection as one undo step, and a click adds none', async () => {
    const el = await mount({ code: SCREEN });
    const seen = changes(el);
    drag(el.canvas, [[50, 50], [70.4, 50], [85, 50]]);
    expect(seen).toHaveLength(1);
    expect(el.code).toContain('element button#save 75 40 120 36 "Save"');
    expect(undoAll(el.editor)).toBe(1);
    expect([el.code, seen.length]).toEqual([SCREEN, 2]);

    drag(el.canvas, [[50, 50]]);
    expect([el.editor.selection, el.editor.canUndo, seen.length]).toEqual([['save'], false, 2]);
  });

  it('resizes the selection from the handle under the pointer, as one step', async () => {
    const el = await mount({ code: SCREEN });
    el.editor.select(['save']);
    drag(el.canvas, [[162, 78], [172, 80], [182, 88]]);
    expect([el.editor.boxOf('save'), undoAll(el.editor)]).toEqual([{ x: 40, y: 40, w: 140, h: 46 }, 1]);
  });

  it.each([
    ['a press selects only the item', {}, ['name'], ['save']],
    ['Shift adds it', { shiftKey: true }, ['name'], ['name', 'save']],
    ['Ctrl takes it out again', { ctrlKey: true }, ['name', 'save'], ['name']],
    ['a press on a selected item keeps the others', {}, ['name', 'save'], ['name', 'save']],
  ])('%s', async (_, modifiers, before, after) => {
    const el = await mount({ code: SCREEN });
    el.editor.select(before);
    drag(el.canvas, [[50, 50]], modifiers);
    expect(el.editor.selection.sort()).toEqual(after);
  });

  it.each([
    ['selects the items the band touches', {}, ['save']],
    ['with Shift, adds them', { shiftKey: true }, ['name', 'save']],
  ])('a rubber band on empty canvas %s', async (_, modifiers, after) => {
    const el = await mount({ code: SCREEN });
    el.editor.select(['name']);
    pointer(el.canvas, 'pointerdown', 5, 5, modifiers);
    pointer(el.canvas, 'pointermove', 40, 30, modifiers);
    pointer(el.canvas, 'pointermove', 45, 40, modifiers);
    await vi.waitFor(() => expect(el.rubberBand.style.display).toBe('block'));
    expect([el.rubberBand.style.left, el.rubberBand.style.width, el.rubberBand.style.height]).toEqual(['5px', '40px', '35px']);
    pointer(el.canvas, 'pointerup', 45, 40, modifiers);
    expect(el.editor.selection.sort()).toEqual(after);
    await vi.waitFor(() => expect(el.rubberBand.style.display).toBe('none'));
  });

  it('double click: a label inside a row gets the label editor; an instance opens its component', async () => {
    const el = await mount({ code: SCREEN });
    el.canvas.dispatchEvent(new MouseEvent('dblclick', { bubbles: true, clientX: 10, clientY: 210 }));
    expect([inlineEditor(el).hidden, inlineEditor(el).textContent, focused(el)]).toEqual([false, 'A', inlineEditor(el)]);

    const card = await mount({ code: WITH_COMPONENTS, imports: IMPORTS });
    const asked: unknown[] = [];
    document.addEventListener('gotodefinition', (e) => asked.push((e as CustomEvent).detail));
    card.canvas.dispatchEvent(new MouseEvent('dblclick', { bubbles: true, composed: true, clientX: 350, clientY: 50 }));
    expect(asked).toEqual([{ componentName: 'far-card', origin: 'imported', hint: undefined }]);
    card.canvas.dispatchEvent(new MouseEvent('dblclick', { bubbles: true, clientX: 150, clientY: 20 }));
    expect(card.editor.editingComponent).toBe('card-x');
  });

  it.each([
    ['at zoom 1', {}, 400, 300],
    ['zoomed out to half its size', { fit: 'content', code: `${SCREEN}\nelement box#wide 0 0 1704 100 ""` }, 200, 150],
  ])('drops a palette type centred on the drop point, selected, %s', async (_, attributes, clientX, clientY) => {
    const el = await mount({ code: SCREEN, ...attributes });
    const transfer = { types: [ELEMENT_TYPE_MIME], dropEffect: 'none', getData: (type: string) => (type === ELEMENT_TYPE_MIME ? 'button' : '') };
    const dragEvent = (type: string) => {
      const event = Object.assign(new Event(type, { bubbles: true, cancelable: true }), { clientX, clientY });
      Object.defineProperty(event, 'dataTransfer', { value: transfer });
      el.canvas.dispatchEvent(event);
      return event;
    };
    expect([dragEvent('dragover').defaultPrevented, transfer.dropEffect]).toEqual([true, 'copy']);
    dragEvent('drop');
    const [id] = el.editor.selection;
    expect(el.editor.boxOf(id!)).toEqual({ x: 340, y: 282, w: 120, h: 36 });
  });

  it('does nothing while read-only', async () => {
    const el = await mount({ code: SCREEN, readonly: '' });
    drag(el.canvas, [[50, 50], [90, 60]]);
    expect([key(el.canvas, 'Tab').defaultPrevented, el.editor.selection, el.code]).toEqual([false, [], SCREEN]);
  });
});

describe('the keyboard on the focused canvas', () => {
  it('moves by 1, or by 10 with Shift, one undo step per press', async () => {
    const el = await mount({ code: SCREEN });
    el.editor.select(['save']);
    for (let i = 0; i < 3; i++) key(el.canvas, 'ArrowRight', { shiftKey: true });
    key(el.canvas, 'ArrowUp');
    expect([el.editor.boxOf('save'), undoAll(el.editor)]).toEqual([{ x: 70, y: 39, w: 120, h: 36 }, 4]);
  });

  it('Tab walks the items in order and lets the focus go past either end', async () => {
    const el = await mount({ code: SCREEN });
    el.canvas.focus();
    const walk = Array.from({ length: 3 }, () => [key(el.canvas, 'Tab').defaultPrevented, el.editor.selection[0]]);
    expect(walk).toEqual([[true, 'save'], [true, 'name'], [true, 'bar']]);
    expect([key(el.canvas, 'Tab').defaultPrevented, el.editor.selection]).toEqual([false, ['bar']]);
    el.editor.select(['save']);
    expect([key(el.canvas, 'Tab', { shiftKey: true }).defaultPrevented, el.editor.selection]).toEqual([false, ['save']]);
  });

  it('takes Undo and Redo of a menu as the history input sent to the canvas', async () => {
    const el = await mount({ code: SCREEN });
    el.editor.move(['save'], 5, 0);
    const send = (inputType: string) => {
      const event = new InputEvent('beforeinput', { inputType, bubbles: true, cancelable: true, composed: true });
      el.canvas.dispatchEvent(event);
      return event.defaultPrevented;
    };
    expect([send('historyUndo'), el.code]).toEqual([true, SCREEN]);
    expect([send('historyRedo'), el.editor.boxOf('save')!.x]).toEqual([true, 45]);
    expect(send('insertText')).toBe(false);
    el.setAttribute('readonly', '');
    expect([send('historyUndo'), el.editor.boxOf('save')!.x]).toEqual([false, 45]);
  });

  it('keeps undo and its other keys from an enclosing editor, and lets the rest through', async () => {
    const el = await mount({ code: SCREEN });
    const reached: string[] = [];
    document.addEventListener('keydown', (e) => reached.push(e.key));
    el.editor.move(['save'], 5, 0);
    key(el.canvas, 'z', { ctrlKey: true });
    const undone = el.code;
    key(el.canvas, 'Z', { metaKey: true, shiftKey: true });
    key(el.canvas, 'x', { ctrlKey: true });
    expect([undone, el.code.includes('button#save 45 40'), reached]).toEqual([SCREEN, true, ['x']]);
  });

  it.each([
    ['Delete', 'Delete', {}, ['name', 'bar'], []],
    ['Backspace', 'Backspace', {}, ['name', 'bar'], []],
    ['Escape', 'Escape', {}, ['save', 'name', 'bar'], []],
    ['Ctrl+Shift+] (to the front)', '}', { ctrlKey: true, shiftKey: true, code: 'BracketRight' }, ['name', 'bar', 'save'], ['save']],
    ['Meta+] (forward)', ']', { metaKey: true }, ['name', 'save', 'bar'], ['save']],
    ['Ctrl+[ (backward, already last)', '[', { ctrlKey: true }, ['save', 'name', 'bar'], ['save']],
  ])('%s on the selected button', async (_, name, modifiers, order, selection) => {
    const el = await mount({ code: SCREEN });
    el.editor.select(['save']);
    const event = key(el.canvas, name, modifiers);
    expect([event.defaultPrevented, el.editor.doc.pages[0]!.elements.map((e) => 'id' in e && e.id), el.editor.selection]).toEqual([
      true, order, selection,
    ]);
  });

  it.each([
    ['a button: a copy 12 px right and down, selected', 'save', { x: 52, y: 52, w: 120, h: 36 }],
    ['a row: nothing', 'bar', undefined],
  ])('Ctrl+D on %s', async (_, id, copy) => {
    const el = await mount({ code: SCREEN });
    el.editor.select([id]);
    key(el.canvas, 'd', { ctrlKey: true });
    const [selected] = el.editor.selection;
    expect(selected === id ? undefined : el.editor.boxOf(selected!)).toEqual(copy);
    expect(el.editor.doc.pages[0]!.elements).toHaveLength(copy ? 4 : 3);
  });

  it('Enter opens the label editor, whose Enter stores the text and Escape leaves the label', async () => {
    const el = await mount({ code: SCREEN });
    const box = inlineEditor(el);
    el.editor.select(['title']);
    key(el.canvas, 'Enter');
    expect(focused(el)).toBe(box);
    expect(key(box, 'Enter', { shiftKey: true }).defaultPrevented).toBe(false);
    box.textContent = 'Title';
    key(box, 'Enter');
    expect([box.hidden, focused(el), el.code]).toEqual([true, el.canvas, expect.stringContaining('element label#title 0 0 50 20 "Title"')]);

    key(el.canvas, 'Enter');
    box.textContent = 'Other';
    key(box, 'Escape');
    expect([box.hidden, el.editor.findItem('title')]).toEqual([true, expect.objectContaining({ label: 'Title' })]);
  });

  it('a label editor that loses focus keeps its text; rows have none', async () => {
    const el = await mount({ code: SCREEN });
    const box = inlineEditor(el);
    el.editor.select(['save']);
    key(el.canvas, 'Enter');
    box.textContent = 'Store';
    box.blur();
    expect([box.hidden, el.editor.findItem('save')]).toEqual([true, expect.objectContaining({ label: 'Store' })]);
    el.editor.select(['bar']);
    expect([key(el.canvas, 'Enter').defaultPrevented, box.hidden]).toEqual([false, true]);
  });

  it('Enter on a selected instance opens its component', async () => {
    const el = await mount({ code: WITH_COMPONENTS, imports: IMPORTS });
    el.editor.select(['one']);
    key(el.canvas, 'Enter');
    expect(el.editor.editingComponent).toBe('card-x');
  });
});

describe('what the canvas tells a screen reader', () => {
  it('names itself and says what is selected as the selection changes and moves', async () => {
    const el = await mount({ code: SCREEN });
    expect([el.canvas.getAttribute('aria-label'), statusText(el)]).toEqual(['Wireframe editor', 'Nothing selected']);
    key(el.canvas, 'Tab');
    expect(statusText(el)).toBe('button Save selected, at 40, 40, 120 by 36');
    key(el.canvas, 'ArrowRight', { shiftKey: true });
    expect(statusText(el)).toBe('button Save selected, at 50, 40, 120 by 36');
    el.editor.select(['save', 'name']);
    expect(statusText(el)).toBe('2 items selected, at 50, 40, 270 by 36');
    key(el.canvas, 'Escape');
    expect(statusText(el)).toBe('Nothing selected');
  });
});
