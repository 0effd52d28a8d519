import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { setActiveEditor } from '../editor/activeEditor';
import { ELEMENT_TYPE_MIME } from '../editor/interaction';
import { key, mount } from '../editor/testSupport';
import { defineEditing } from '../editing';
import { createPanelFrame, DRAG_MARGIN } from './frame';
import { matchingTypes, TIP_DISMISSED_KEY, TIP_FADE_MS, TIP_SHOWN_MS, type VimoraPaletteElement } from './palette';
import { PANEL_THEMES } from './theme';

beforeAll(() => defineEditing());

afterEach(() => {
  vi.useRealTimers();
  document.body.innerHTML = '';
  setActiveEditor(null);
  sessionStorage.clear();
});

const SCREEN = [
  'element button#save 40 40 120 36 "Save"',
  'element switch#sw 200 40 80 28 ""',
  'element select#pick 300 40 120 36 "Pick" overflow=wrap size=3 tone=warm',
].join('\n');

const WITH_COMPONENTS = [
  '```vimora',
  'component card-x(title)',
  '  element button#ok 10 50 60 30 "$title"',
  'end',
  '',
  'component spare',
  '  element box#b 0 0 10 10 ""',
  'end',
  '```',
  '',
  '```vimora:Main',
  'element card-x#one 10 10 200 100 "" title="Hi"',
  'element far-card#two 300 10 100 100 ""',
  '```',
].join('\n');

const IMPORTS = '```vimora\ncomponent far-card\n  element box#b 0 0 10 10 ""\nend\n```';

async function withPanel<T extends HTMLElement>(tag: string, attributes: Record<string, string>, editor: Record<string, string>) {
  const el = await mount({ id: 'ed', ...editor });
  const panel = document.createElement(tag) as T;
  for (const [name, value] of Object.entries({ for: 'ed', ...attributes })) panel.setAttribute(name, value);
  document.body.append(panel);
  return { el, panel };
}

/** The panel whose title starts with `name`. */
const root = (name: string) =>
  [...document.querySelectorAll<HTMLElement>('[data-vimora-panel="root"]')]
    .find((r) => r.querySelector('[data-vimora-panel="title"]')!.textContent!.startsWith(name));
const buttonIn = (scope: ParentNode, text: string) =>
  [...scope.querySelectorAll<HTMLButtonElement>('button')].find((b) => b.textContent === text)!;
const change = (field: HTMLInputElement | HTMLSelectElement, value: string | boolean) => {
  if (typeof value === 'boolean') (field as HTMLInputElement).checked = value;
  else field.value = value;
  field.dispatchEvent(new Event('change', { bubbles: true }));
};
const labelled = (scope: ParentNode, label: string) => {
  const for_ = [...scope.querySelectorAll('label')].find((l) => l.textContent === label)!.htmlFor;
  return document.getElementById(for_) as HTMLInputElement & HTMLSelectElement;
};

describe('the panel frame', () => {
  it('floats with a grip and a close button, and a drag by its header stays inside the viewport', () => {
    const closed = vi.fn();
    const frame = createPanelFrame({ title: 'Tools', x: 30, y: 40, width: 200, onClose: closed });
    expect(frame.header.querySelector('[data-vimora-panel="grip"]')?.textContent).toBe('⋮⋮');
    buttonIn(frame.header, '×').click();
    expect(closed).toHaveBeenCalledOnce();
    const press = (type: string, x: number, y: number) =>
      frame.header.dispatchEvent(new PointerEvent(type, { bubbles: true, clientX: x, clientY: y, pointerId: 1, button: 0 }));
    press('pointerdown', 50, 50);
    press('pointermove', 70, 65);
    expect([frame.el.style.left, frame.el.style.top]).toEqual(['50px', '55px']);
    press('pointermove', -500, -500);
    expect([frame.el.style.left, frame.el.style.top]).toEqual([`${DRAG_MARGIN}px`, `${DRAG_MARGIN}px`]);
    press('pointerup', -500, -500);
    press('pointermove', 300, 300);
    expect(frame.el.style.left).toBe(`${DRAG_MARGIN}px`);
    frame.dispose();
    expect(frame.el.isConnected).toBe(false);
  });

  it('docks into its mount without grip or close, in the theme asked for', () => {
    const mountPoint = document.createElement('div');
    document.body.append(mountPoint);
    const frame = createPanelFrame({ title: 'Tools', dock: true, mount: mountPoint, theme: 'dark', onClose: () => {} });
    expect(frame.el.parentElement).toBe(mountPoint);
    expect(frame.el.getAttribute('data-vimora-panel-mode')).toBe('dock');
    expect(frame.header.querySelectorAll('[data-vimora-panel="grip"], [data-vimora-panel="close"]')).toHaveLength(0);
    expect([frame.el.getAttribute('data-vimora-panel-theme'), frame.el.style.getPropertyValue('--vimora-panel-bg')]).toEqual(['dark', PANEL_THEMES.dark.bg]);
    frame.setTheme('sepia');
    expect(frame.el.style.getPropertyValue('--vimora-panel-bg')).toBe(PANEL_THEMES.light.bg);
  });
});

describe('the palette', () => {
  it.each([
    ['', 83],
    ['chart', ['chart-bar', 'chart-line', 'chart-donut', 'chart-area', 'chart-sparkline']],
    ['  BUTTON ', ['button', 'primary-button']],
    ['zzz', []],
  ])('search %j', (query, expected) => {
    const types = matchingTypes(query).flatMap((g) => g.types);
    if (typeof expected === 'number') expect([new Set(types).size, matchingTypes(query).length]).toEqual([expected, 11]);
    else expect(types).toEqual(expected);
  });

  it('shows what the search finds, and says when nothing matches', async () => {
    await withPanel('vimora-palette', { dock: '' }, { code: SCREEN });
    const search = document.querySelector<HTMLInputElement>('[data-vimora-panel="search"]')!;
    expect(search.placeholder).toBe('Search 83 elements…');
    search.value = 'zzz';
    search.dispatchEvent(new Event('input'));
    expect(document.querySelector('[data-vimora-panel="list"]')!.textContent).toBe('No matches for "zzz".');
  });

  it('inserts a clicked type in the middle of the canvas, selected, and gives the focus back to the search', async () => {
    const { el } = await withPanel('vimora-palette', { dock: '' }, { code: SCREEN, width: '600', height: '400' });
    document.querySelector<HTMLButtonElement>('[data-element-type="card"]')!.click();
    const [id] = el.editor.selection;
    expect(el.editor.boxOf(id!)).toEqual({ x: 160, y: 120, w: 280, h: 160 });
    expect(el.code).toContain(`element card#${id} 160 120 280 160 "Card"`);
    expect(document.activeElement?.getAttribute('data-vimora-panel')).toBe('search');
  });

  it('puts the type on a drag, for a drop on the canvas', async () => {
    await withPanel('vimora-palette', { dock: '' }, { code: SCREEN });
    const data = new Map<string, string>();
    const event = new Event('dragstart', { bubbles: true }) as DragEvent;
    const transfer = { setData: (t: string, v: string) => data.set(t, v), effectAllowed: 'all' };
    Object.defineProperty(event, 'dataTransfer', { value: transfer });
    document.querySelector('[data-element-type="tabs"]')!.dispatchEvent(event);
    expect([...data, transfer.effectAllowed]).toEqual([[ELEMENT_TYPE_MIME, 'tabs'], ['text/plain', 'tabs'], 'copy']);
  });

  it('opens floating with Ctrl+K from the canvas, not from text elsewhere, and Escape clears then closes', async () => {
    const { el, panel } = await withPanel<VimoraPaletteElement>('vimora-palette', {}, { code: SCREEN });
    const frame = root('Add element')!;
    expect(frame.hidden).toBe(true);
    const text = document.body.appendChild(document.createElement('textarea'));
    text.focus();
    key(text, 'k', { ctrlKey: true });
    expect(panel.hasAttribute('open')).toBe(false);

    el.canvas.focus();
    key(el.canvas, 'k', { ctrlKey: true });
    expect([panel.hasAttribute('open'), frame.hidden]).toEqual([true, false]);
    const search = frame.querySelector<HTMLInputElement>('[data-vimora-panel="search"]')!;
    expect(document.activeElement).toBe(search);
    search.value = 'tab';
    search.dispatchEvent(new Event('input'));
    key(search, 'Escape');
    expect([search.value, panel.hasAttribute('open')]).toEqual(['', true]);
    key(search, 'Escape');
    expect([panel.hasAttribute('open'), frame.hidden]).toEqual([false, true]);
  });

  it('leaves Ctrl+K to the palette of the active editor, and closes when another editor becomes active', async () => {
    const { panel } = await withPanel<VimoraPaletteElement>('vimora-palette', { open: '' }, { code: SCREEN });
    const other = await mount({ id: 'other', code: SCREEN });
    setActiveEditor(other);
    expect(panel.hasAttribute('open')).toBe(false);
    key(document.body, 'k', { ctrlKey: true });
    expect(panel.hasAttribute('open')).toBe(false);
  });

  it('walks its items with the arrow keys, one of them in the tab order', async () => {
    await withPanel('vimora-palette', { dock: '' }, { code: SCREEN });
    const search = document.querySelector<HTMLInputElement>('[data-vimora-panel="search"]')!;
    key(search, 'ArrowDown');
    expect(document.activeElement?.getAttribute('data-element-type')).toBe('box');
    key(document.activeElement!, 'ArrowRight');
    expect(document.activeElement?.getAttribute('data-element-type')).toBe('card');
    const tabbable = [...document.querySelectorAll<HTMLButtonElement>('[data-vimora-panel="item"]')].filter((b) => b.tabIndex === 0);
    expect(tabbable.map((b) => b.dataset.elementType)).toEqual(['card']);
  });

  it('tells a first-time user the shortcut once, until it is dismissed', async () => {
    const { el } = await withPanel('vimora-palette', {}, { code: SCREEN });
    vi.useFakeTimers();
    el.canvas.focus();
    const tip = () => document.querySelector<HTMLElement>('[data-vimora-panel="toast"]');
    expect(tip()?.textContent).toBe('Press Ctrl K to add elements');
    vi.advanceTimersByTime(TIP_SHOWN_MS + TIP_FADE_MS);
    expect([tip(), sessionStorage.getItem(TIP_DISMISSED_KEY)]).toEqual([null, '1']);

    document.body.innerHTML = '';
    vi.useRealTimers();
    const again = await withPanel('vimora-palette', {}, { code: SCREEN });
    again.el.canvas.focus();
    expect(tip()).toBeNull();
  });
});

describe('the inspector', () => {
  const inspector = async (code: string, extra: Record<string, string> = {}) => {
    const { el } = await withPanel('vimora-inspector', { dock: '' }, { code, ...extra });
    return { el, body: root('Inspector')!.querySelector<HTMLElement>('[data-vimora-panel="body"]')! };
  };

  it('says what is selected: nothing, several, or the item', async () => {
    const { el, body } = await inspector(SCREEN);
    expect(body.textContent).toBe('Nothing selected.');
    el.editor.select(['save', 'sw']);
    expect(body.textContent).toBe('2 items selected.');
    el.editor.select(['save']);
    const headings = [...body.querySelectorAll('h3')].map((h) => h.textContent);
    expect(headings).toEqual(['Common', 'Geometry', 'Text']);
    expect(labelled(body, 'fontSize').value).toBe('13');
  });

  it('writes what the fields say into the text', async () => {
    const { el, body } = await inspector(SCREEN);
    el.editor.select(['sw']);
    change(labelled(body, 'on'), true);
    expect(el.code).toContain('element switch#sw 200 40 80 28 "" on=true');
    el.editor.select(['pick']);
    expect([...body.querySelectorAll('h3')].map((h) => h.textContent)).toEqual(['Common', 'Geometry', 'Text', 'Other attrs']);
    change(labelled(body, 'overflow'), '');
    change(labelled(body, 'size'), '12');
    change(labelled(body, 'tone'), '');
    change(labelled(body, 'Label'), 'Choose');
    change(labelled(body, 'W'), '150');
    change(labelled(body, 'X'), 'oops');
    expect(el.code).toContain('element select#pick 300 40 150 36 "Choose" size=12');
    expect(el.code).not.toMatch(/overflow|tone/);
  });

  it('rebuilds after the focus has left a changed field, keeping the focus where it went', async () => {
    const { el, body } = await inspector(SCREEN);
    el.editor.select(['save']);
    const x = labelled(body, 'X');
    x.focus();
    change(x, '60');
    labelled(body, 'Y').focus();
    expect(el.editor.boxOf('save')!.x).toBe(60);
    await vi.waitFor(() => expect(labelled(body, 'X').value).toBe('60'));
    expect(document.activeElement).not.toBe(x);
    expect((document.activeElement as HTMLElement).dataset.field).toBe('geometry:y');
  });

  it('shows an instance with its component and parameters', async () => {
    const { el, body } = await inspector(WITH_COMPONENTS, { imports: IMPORTS });
    el.editor.select(['one']);
    expect([...body.querySelectorAll('h3')].map((h) => h.textContent)).toEqual(['Component', 'Parameters', 'Geometry']);
    change(labelled(body, 'title'), 'Hello');
    expect(el.code).toContain('element card-x#one 10 10 200 100 "" title=Hello');
    buttonIn(body, 'Edit').click();
    expect(el.editor.editingComponent).toBe('card-x');
    el.editor.exitComponentEditMode();
    el.editor.select(['two']);
    const asked = vi.fn();
    el.addEventListener('gotodefinition', (e) => asked((e as CustomEvent).detail));
    buttonIn(body, 'Go to source').click();
    expect(asked).toHaveBeenCalledWith(expect.objectContaining({ componentName: 'far-card', origin: 'imported' }));
  });

  it('floats only while its editor has a selection', async () => {
    const { el } = await withPanel('vimora-inspector', {}, { code: SCREEN });
    const frame = root('Inspector')!;
    expect(frame.hidden).toBe(true);
    el.editor.select(['save']);
    expect(frame.hidden).toBe(false);
    el.editor.clearSelection();
    expect(frame.hidden).toBe(true);
  });
});

describe('the components panel', () => {
  const panel = async () => {
    const { el } = await withPanel('vimora-components', { dock: '' }, { code: WITH_COMPONENTS, imports: IMPORTS });
    const body = root('Components')!.querySelector<HTMLElement>('[data-vimora-panel="body"]')!;
    await vi.waitFor(() => expect(body.querySelector('[data-component]')).not.toBeNull());
    return { el, body, row: (name: string) => body.querySelector<HTMLElement>(`[data-component="${name}"]`)! };
  };

  it('lists local and imported components with their uses', async () => {
    const { body, row } = await panel();
    expect([...body.querySelectorAll('h3')].map((h) => h.textContent)).toEqual(['Local', 'Available elsewhere']);
    expect(row('card-x').textContent).toContain('card-x(title)× 1');
    expect(row('spare').textContent).toContain('spare()unused');
    expect(buttonIn(row('spare'), 'Find').disabled).toBe(true);
    expect([...row('far-card').querySelectorAll('button')].map((b) => b.textContent)).toEqual(['Instantiate', 'Go to source']);
    const search = body.querySelector<HTMLInputElement>('input[type="search"]')!;
    search.value = 'zzz';
    search.dispatchEvent(new Event('input'));
    expect(body.textContent).toContain('No matches for "zzz".');
  });

  it('instantiates in the middle, finds the instances, and edits a body with the chip to leave', async () => {
    const { el, body, row } = await panel();
    buttonIn(row('spare'), 'Instantiate').click();
    const [id] = el.editor.selection;
    expect(el.editor.findItem(id!)).toMatchObject({ componentName: 'spare', x: 330, y: 240, w: 200, h: 120 });
    buttonIn(row('card-x'), 'Find').click();
    expect(el.editor.selection).toEqual(['one']);
    buttonIn(row('card-x'), 'Edit').click();
    const chip = body.querySelector<HTMLElement>('[data-vimora-panel="edit-mode-chip"]')!;
    expect([chip.hidden, chip.firstChild!.textContent]).toEqual([false, 'Editing: card-x']);
    buttonIn(chip, 'Done').click();
    expect([el.editor.editingComponent, chip.hidden]).toEqual([undefined, true]);
  });

  it('asks before deleting a component with instances, and deletes them with it', async () => {
    const { el, row } = await panel();
    buttonIn(row('card-x'), 'Delete').click();
    const dialog = document.querySelector<HTMLElement>('[role="alertdialog"]')!;
    expect(dialog.textContent).toContain('Delete component "card-x"? 1 instance(s) will be removed too.');
    buttonIn(dialog, 'Cancel').click();
    expect(el.code).toContain('component card-x');
    buttonIn(row('card-x'), 'Delete').click();
    buttonIn(document.querySelector('[role="alertdialog"]')!, 'Delete').click();
    expect(el.code).not.toMatch(/card-x/);
    buttonIn(row('spare'), 'Delete').click();
    expect(el.code).not.toMatch(/spare/);
  });

  it('creates a new component from its form and opens it for editing; a refusal is an alert', async () => {
    const { el, body } = await panel();
    buttonIn(body, '+ New').click();
    const [name, params] = body.querySelectorAll<HTMLInputElement>('form input');
    buttonIn(body, 'Create').click();
    expect(document.activeElement).toBe(name);
    name!.value = 'badge-row';
    params!.value = ' a, ,b ';
    buttonIn(body, 'Create').click();
    expect(el.editor.editingComponent).toBe('badge-row');
    expect(el.code).toContain('component badge-row(a, b)');

    el.editor.exitComponentEditMode();
    buttonIn(body, '+ New').click();
    body.querySelector<HTMLInputElement>('form input')!.value = 'spare';
    buttonIn(body, 'Create').click();
    expect(document.querySelector('[role="alertdialog"]')?.textContent).toMatch(/spare/);
  });
});
