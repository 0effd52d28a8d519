import { afterEach, describe, expect, it, vi } from 'vitest';
import { keyCombo, keymap, type Bindings, type Layer } from './keymap';

const stops: (() => void)[] = [];
afterEach(() => stops.splice(0).forEach((stop) => stop()));

const push = (layer: Layer, bindings: Bindings) => stops.push(keymap.push(layer, () => bindings));

function press(init: KeyboardEventInit, target: EventTarget = document.body) {
  const e = new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init });
  target.dispatchEvent(e);
  return e;
}

describe('keyCombo', () => {
  it.each([
    [{ key: 'Escape', code: 'Escape' }, 'Escape'],
    [{ key: 'S', code: 'KeyS', ctrlKey: true, shiftKey: true }, 'Mod-Shift-s'],
    [{ key: 's', code: 'KeyS', metaKey: true, altKey: true }, 'Mod-Alt-s'],
    // Real keys this engine reports without a name.
    [{ key: 'Unidentified', code: 'Tab', shiftKey: true }, 'Shift-Tab'],
    [{ key: 'Unidentified', code: 'KeyZ', ctrlKey: true }, 'Mod-z'],
    [{ key: 'Unidentified', code: 'Digit1', altKey: true }, 'Alt-1'],
  ])('%o is "%s"', (init, combo) => {
    expect(keyCombo(new KeyboardEvent('keydown', init))).toBe(combo);
  });
});

describe('the window keymap', () => {
  it('asks the highest layer first and, within a layer, the newest scope', () => {
    const calls: string[] = [];
    push('window', { Escape: () => void calls.push('window') });
    push('view', { Escape: () => void calls.push('view, older') });
    push('view', { Escape: () => void calls.push('view, newer') });
    expect(press({ key: 'Escape' }).defaultPrevented).toBe(true);
    expect(calls).toEqual(['view, newer']);
  });

  it('goes on down when a binding declines the key', () => {
    const calls: string[] = [];
    push('window', { 'Mod-s': () => void calls.push('window') });
    push('editor', { 'Mod-s': () => (calls.push('editor declines'), false) });
    press({ key: 's', code: 'KeyS', ctrlKey: true });
    expect(calls).toEqual(['editor declines', 'window']);
  });

  it('lets a focused control that handled a key keep it, unless a modal layer is open', () => {
    const field = document.body.appendChild(document.createElement('input'));
    field.addEventListener('keydown', (e) => e.preventDefault());
    const view = vi.fn();
    push('view', { Escape: view });
    press({ key: 'Escape' }, field);
    expect(view).not.toHaveBeenCalled();

    const modal = vi.fn();
    const below = vi.fn();
    document.addEventListener('keydown', below);
    push('modal', { Escape: modal });
    press({ key: 'Escape' }, field);
    expect(modal).toHaveBeenCalledTimes(1);
    expect(below).not.toHaveBeenCalled();
    document.removeEventListener('keydown', below);
    field.remove();
  });

  it('lets every scope of the top modal layer hear keys, newest first', () => {
    const calls: string[] = [];
    push('modal', { Escape: () => void calls.push('dialog closes') });
    push('modal', { Enter: () => void calls.push('form inside confirms') });
    press({ key: 'Escape' });
    press({ key: 'Enter' });
    expect(calls).toEqual(['dialog closes', 'form inside confirms']);
  });

  it('holds every key in the top modal layer: an alert above a dialog, nothing below the dialog', () => {
    const calls: string[] = [];
    push('view', { 'Mod-s': () => void calls.push('view save'), Escape: () => void calls.push('view') });
    push('alert', { Escape: () => void calls.push('alert') });
    push('modal', { Escape: () => void calls.push('dialog') });
    press({ key: 'Escape' });
    stops.pop()?.();
    stops.pop()?.();
    push('modal', { Escape: () => void calls.push('dialog') });
    press({ key: 'Escape' });
    const save = press({ key: 's', code: 'KeyS', ctrlKey: true });
    expect(calls).toEqual(['alert', 'dialog']);
    expect(save.defaultPrevented).toBe(false);
    stops.pop()?.();
    press({ key: 's', code: 'KeyS', ctrlKey: true });
    expect(calls).toEqual(['alert', 'dialog', 'view save']);
  });
});
