import { afterEach, describe, expect, it, vi } from 'vitest';
import type { VimoraEditElement } from './element';
import { VIEWPORT_MARGIN } from './contextMenu';
import { key, mount, pointer } from './testSupport';

afterEach(() => {
  document.body.innerHTML = '';
});

const SCREEN = [
  '```vimora',
  'component card-x',
  '  element button#ok 10 50 60 30 "OK"',
  'end',
  '```',
  '',
  '```vimora:Main',
  'element button#save 40 40 120 36 "Save"',
  'element input#name 200 40 120 30 "Name"',
  'element card-x#one 10 100 200 100 ""',
  'element card-x#two 300 100 200 100 ""',
  '```',
].join('\n');

const Z_ORDER = ['Bring to Front', 'Bring Forward', 'Send Backward', 'Send to Back', '—', 'Duplicate', 'Delete'];

const menuRoot = () => document.querySelector<HTMLElement>('[data-vimora-context-menu="root"]');
const isOpen = () => menuRoot()?.hidden === false;
const items = () => [...document.querySelectorAll<HTMLButtonElement>('[data-vimora-context-menu="item"]')];
const item = (label: string) => items().find((b) => b.firstChild!.textContent === label)!;
/** The entries as shown: labels, "—" for separators, and "(off)" after disabled ones. */
const shown = () =>
  [...menuRoot()!.querySelectorAll('[data-vimora-context-menu]')].map((el) =>
    el.getAttribute('data-vimora-context-menu') === 'separator' ? '—' : `${el.firstChild!.textContent}${(el as HTMLButtonElement).disabled ? ' (off)' : ''}`,
  );

const rightClick = (el: VimoraEditElement, x: number, y: number) => {
  pointer(el.canvas, 'pointerdown', x, y, { button: 2 });
  const event = new MouseEvent('contextmenu', { bubbles: true, composed: true, cancelable: true, clientX: x, clientY: y, button: 2 });
  el.canvas.dispatchEvent(event);
  return event;
};

describe('the context menu', () => {
  it.each([
    ['on empty canvas, with nothing selected: only the selection commands, all off', 600, 20, [], [], Z_ORDER.map((l) => (l === '—' ? l : `${l} (off)`))],
    ['on an unselected item: selects only it', 50, 50, ['name'], ['save'], Z_ORDER],
    ['on a local instance: its component first', 20, 110, [], ['one'], ['Edit component', 'Find instances', '—', ...Z_ORDER]],
    ['on one of several selected items: making a component', 50, 50, ['save', 'name'], ['save', 'name'], ['Make component from selection…', '—', ...Z_ORDER]],
  ])('%s', async (_, x, y, before, after, entries) => {
    const el = await mount({ code: SCREEN });
    el.editor.select(before);
    expect(rightClick(el, x, y).defaultPrevented).toBe(true);
    expect([el.editor.selection, isOpen(), shown()]).toEqual([after, true, entries]);
    expect(menuRoot()!.getAttribute('role')).toBe('menu');
    expect(items().every((b) => b.getAttribute('role') === 'menuitem' && b.type === 'button')).toBe(true);
  });

  it.each([
    ['MacIntel', ['⌘⇧]', '⌘]', '⌘[', '⌘⇧[', '⌘D', 'Del']],
    ['Linux x86_64', ['Ctrl+⇧]', 'Ctrl+]', 'Ctrl+[', 'Ctrl+⇧[', 'Ctrl+D', 'Del']],
  ])('shows the shortcuts of %s', async (platform, hints) => {
    vi.spyOn(navigator, 'platform', 'get').mockReturnValue(platform);
    const el = await mount({ code: SCREEN });
    rightClick(el, 50, 50);
    expect(items().map((b) => b.querySelector('.hint')?.textContent)).toEqual(hints);
  });

  it('stays 8 px inside the viewport near its bottom-right corner', async () => {
    const el = await mount({ code: SCREEN });
    vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(function (this: HTMLElement) {
      const size = this.classList.contains('vimora-context-menu') ? { width: 200, height: 240 } : { width: 0, height: 0 };
      return { x: 0, y: 0, left: 0, top: 0, right: size.width, bottom: size.height, ...size, toJSON: () => ({}) } as DOMRect;
    });
    const [w, h] = [window.innerWidth, window.innerHeight];
    el.canvas.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: w - 5, clientY: h - 5 }));
    expect([menuRoot()!.style.left, menuRoot()!.style.top]).toEqual([`${w - VIEWPORT_MARGIN - 200}px`, `${h - VIEWPORT_MARGIN - 240}px`]);
  });

  it('opens from the keyboard at the selection, walks its enabled items with the arrows and runs one with Enter', async () => {
    const el = await mount({ code: SCREEN });
    el.canvas.focus();
    el.editor.select(['name']);
    key(el.canvas, 'F10', { shiftKey: true });
    expect([isOpen(), menuRoot()!.style.left, menuRoot()!.style.top, document.activeElement]).toEqual([true, '200px', '40px', item('Bring to Front')]);
    key(document.activeElement!, 'ArrowUp');
    expect(document.activeElement).toBe(item('Delete'));
    key(document.activeElement!, 'ArrowDown');
    key(document.activeElement!, 'ArrowDown');
    expect(document.activeElement).toBe(item('Bring Forward'));
    key(document.activeElement!, 'Enter');
    const order = el.editor.doc.pages[0]!.elements.map((e) => 'id' in e && e.id);
    expect([isOpen(), el.shadowRoot!.activeElement, order]).toEqual([false, el.canvas, ['save', 'one', 'name', 'two']]);
  });

  it('with nothing to act on, keeps the focus on itself; Escape closes it and hands the focus back', async () => {
    const el = await mount({ code: SCREEN });
    el.canvas.focus();
    key(el.canvas, 'ContextMenu');
    expect([isOpen(), document.activeElement]).toEqual([true, menuRoot()]);
    key(menuRoot()!, 'Escape');
    expect([isOpen(), el.shadowRoot!.activeElement]).toEqual([false, el.canvas]);
  });

  it.each([
    ['a press outside it', () => pointer(document.body, 'pointerdown', 1, 1)],
    ['the window losing focus', () => window.dispatchEvent(new Event('blur'))],
    ['a resize', () => window.dispatchEvent(new Event('resize'))],
    ['a scroll anywhere', () => document.body.dispatchEvent(new Event('scroll'))],
  ])('closes on %s, and not on a press inside it', async (_, happen) => {
    const el = await mount({ code: SCREEN });
    rightClick(el, 50, 50);
    pointer(item('Delete'), 'pointerdown', 0, 0);
    expect(isOpen()).toBe(true);
    happen();
    expect(isOpen()).toBe(false);
  });

  it.each([
    ['Edit component', 'edits the local definition', 'card-x', ['one']],
    ['Find instances', 'selects every instance of it', undefined, ['one', 'two']],
  ])('"%s" on an instance %s', async (label, _, editing, selection) => {
    const el = await mount({ code: SCREEN });
    rightClick(el, 20, 110);
    item(label).click();
    expect([isOpen(), el.editor.editingComponent, editing ? [] : el.editor.selection]).toEqual([false, editing, editing ? [] : selection]);
  });
});

describe('making a component from the selection', () => {
  const openDialog = async () => {
    const el = await mount({ code: SCREEN });
    el.editor.select(['save', 'name']);
    rightClick(el, 50, 50);
    item('Make component from selection…').click();
    const dialog = document.querySelector<HTMLFormElement>('[role="dialog"]')!;
    const [name, params] = [...dialog.querySelectorAll('input')] as [HTMLInputElement, HTMLInputElement];
    const button = (text: string) => [...dialog.querySelectorAll('button')].find((b) => b.textContent === text)!;
    return { el, dialog, name, params, button };
  };

  it('is a labelled modal form that starts on the name, refocuses an empty name and creates the component', async () => {
    const { el, dialog, name, params, button } = await openDialog();
    expect([dialog.getAttribute('aria-modal'), document.getElementById(dialog.getAttribute('aria-labelledby')!)!.textContent]).toEqual([
      'true', 'Promote selection to component',
    ]);
    expect(document.activeElement).toBe(name);
    name.value = '  ';
    params.focus();
    button('Create').click();
    expect([dialog.isConnected, document.activeElement]).toEqual([true, name]);
    name.value = 'card-y';
    params.value = 'title, , subtitle ';
    button('Create').click();
    expect(dialog.isConnected).toBe(false);
    expect(el.code).toContain('component card-y(title, subtitle)');
    expect(el.code).toMatch(/element card-y#card-y0 40 40 280 36/);
    expect([el.editor.selection, el.shadowRoot!.activeElement]).toEqual([['card-y0'], el.canvas]);
  });

  it('keeps the focus inside while open, and Escape closes it without a result', async () => {
    const { el, dialog, name, button } = await openDialog();
    const before = el.code;
    button('Create').focus();
    key(document.activeElement!, 'Tab');
    expect(document.activeElement).toBe(name);
    key(name, 'Tab', { shiftKey: true });
    expect(document.activeElement).toBe(button('Create'));
    el.canvas.focus();
    expect(document.activeElement).toBe(name);
    key(name, 'Escape');
    expect([dialog.isConnected, el.code, el.shadowRoot!.activeElement]).toEqual([false, before, el.canvas]);
  });

  it('shows why the model refused, in an alert whose OK hands the focus back', async () => {
    const { el, name, button } = await openDialog();
    name.value = 'card-x';
    button('Create').click();
    const alert = document.querySelector<HTMLElement>('[role="alertdialog"]')!;
    const ok = alert.querySelector('button')!;
    expect([alert.getAttribute('aria-modal'), document.getElementById(alert.getAttribute('aria-labelledby')!)!.textContent, document.activeElement]).toEqual([
      'true', expect.stringContaining('card-x'), ok,
    ]);
    ok.click();
    expect([alert.isConnected, el.shadowRoot!.activeElement]).toEqual([false, el.canvas]);
  });
});
