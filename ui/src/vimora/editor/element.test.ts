import { afterEach, describe, expect, it } from 'vitest';
import { activeEditor } from './activeEditor';
import { mount } from './testSupport';

afterEach(() => {
  document.body.innerHTML = '';
});

describe('vimora-edit', () => {
  it('opens its text, forwards a real edit as "change", and keeps the text a click would leave alone', async () => {
    const code = '# the form\nelement button 10 10 100 30 "Go"\n';
    const editor = await mount({ code });
    const changes: string[] = [];
    editor.addEventListener('change', (e) => changes.push((e as CustomEvent<{ code: string }>).detail.code));
    editor.editor.beginTransaction();
    editor.editor.commitTransaction();
    expect([editor.code, changes]).toEqual([code, []]);
    editor.editor.move(['p0e1'], 5, 0);
    expect(changes).toHaveLength(1);
    expect(changes[0]).toContain('element button 15 10 100 30 "Go"');
  });

  it('shows text that does not parse read-only, with the reason, and keeps it', async () => {
    const code = 'element buton 0 0 10 10 ""';
    const editor = await mount({ code });
    const alert = editor.shadowRoot!.querySelector('[part="error"]')!;
    expect(alert.hasAttribute('hidden')).toBe(false);
    expect(alert.textContent).toContain('Unknown element type "buton" (line 1)');
    expect(editor.insertElementType('button', 100, 100)).toBeUndefined();
    expect(editor.code).toBe(code);
  });

  it('inserts a type centred on a point at its palette size, selected', async () => {
    const editor = await mount({ code: 'element box 0 0 10 10 ""' });
    const id = editor.insertElementType('button', 100, 100)!;
    expect([editor.editor.boxOf(id), editor.editor.selection]).toEqual([{ x: 40, y: 82, w: 120, h: 36 }, [id]]);
  });

  it('zooms out to fit its content only when asked', async () => {
    const editor = await mount({ code: 'element box 0 0 1704 100 ""', width: '860', height: '600' });
    expect(editor.getZoom()).toBe(1);
    editor.setAttribute('fit', 'content');
    expect(editor.getZoom()).toBe(0.5);
  });

  it('becomes the active editor when focus enters it, and stops being it when removed', async () => {
    const editor = await mount({ code: 'element box 0 0 10 10 ""' });
    editor.canvas.focus();
    expect(activeEditor()).toBe(editor);
    editor.remove();
    expect(activeEditor()).toBeNull();
  });
});
