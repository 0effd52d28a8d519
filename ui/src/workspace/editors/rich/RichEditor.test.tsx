import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import type { Editor } from '@tiptap/core';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { DocEntry } from '../../../platform/types';
import { installFakeBackend } from '../../../test/fakeBackend';
import { createUploads, type UploadEnd } from '../../uploads';
import { RichEditor, type RichEditorProps } from './RichEditor';

const page = (rel_path: string, title: string): DocEntry => ({
  id: rel_path.replace(/\.md$/, ''),
  rel_path,
  title,
  icon: null,
  depth: rel_path.split('/').length - 1,
  parent_id: null,
  is_dir: false,
});
const DOCS = [page('guide/a.md', 'Page A'), page('guide/b.md', 'Page B'), page('index.md', 'Home')];

function setup(body: string, more: Partial<RichEditorProps> = {}) {
  installFakeBackend({ list_assets: () => [] });
  const onChange = vi.fn();
  const ended: UploadEnd[] = [];
  let finish!: (path: string | Error) => void;
  const uploads = createUploads({
    store: () => new Promise((resolve, reject) => (finish = (p) => (p instanceof Error ? reject(p.message) : resolve(p)))),
    ended: (end) => ended.push(end),
    makeUrl: () => 'blob:test/1',
    revokeUrl: () => {},
  });
  const props: RichEditorProps = {
    projectRoot: '/site',
    pagePath: 'guide/a.md',
    body,
    docs: DOCS,
    uploads,
    onChange,
    onError: vi.fn(),
    importsSource: '',
    ...more,
  };
  const view = render(<RichEditor {...props} />);
  const dom = document.querySelector('.ProseMirror') as HTMLElement & { editor: Editor };
  return { ...view, props, onChange, editor: dom.editor, uploads, ended, finish: (p: string | Error) => finish(p) };
}

/** Puts the cursor at the end of the first paragraph whose text starts with `start`. */
function caretAfter(editor: Editor, start: string) {
  let at = -1;
  editor.state.doc.descendants((node, pos) => {
    if (at < 0 && node.type.name === 'paragraph' && node.textContent.startsWith(start)) at = pos + node.nodeSize - 1;
  });
  act(() => void editor.commands.setTextSelection(at));
}

afterEach(() => {
  cleanup();
  delete window.webkit;
});

describe('the rich editor', () => {
  const BODY = '# Title\n\nFirst   line\nwrapped.\n\n- one\n- two\n\nLast.\n';

  it('reports the body with only the edited paragraph rewritten', () => {
    const { editor, onChange } = setup(BODY);
    expect(onChange).not.toHaveBeenCalled();
    caretAfter(editor, 'Last');
    act(() => void editor.commands.insertContent(' More'));
    expect(onChange).toHaveBeenLastCalledWith('# Title\n\nFirst   line\nwrapped.\n\n- one\n- two\n\nLast. More\n');
  });

  it('a new body from outside replaces the document, unreported, and undo cannot bring the old one back', () => {
    const { editor, onChange, rerender, props } = setup(BODY);
    caretAfter(editor, 'Last');
    act(() => void editor.commands.insertContent('!'));
    onChange.mockClear();
    rerender(<RichEditor {...props} pagePath="index.md" body={'Another page.\n'} />);
    expect(editor.getText()).toContain('Another page.');
    act(() => void editor.commands.undo());
    expect(editor.getText()).toContain('Another page.');
    expect(editor.getText()).not.toContain('Last');
    expect(onChange).not.toHaveBeenCalled();
  });

  it('an empty page shows the placeholder', () => {
    setup('');
    expect(document.querySelector('.ProseMirror p')?.getAttribute('data-placeholder')).toBe('Start writing…');
  });

  it('counts conflict blocks as soon as a page is shown', () => {
    const onConflictCount = vi.fn();
    setup('<<<<<<< mine\na\n=======\nb\n>>>>>>> theirs\n\ntext\n', { onConflictCount });
    expect(onConflictCount).toHaveBeenLastCalledWith(1);
  });

  describe('a conflict block', () => {
    const HUNK = '<<<<<<< HEAD\n# A\n=======\n# B\n>>>>>>> cloud\n';
    const body = `Intro.\n\n${HUNK}\nOutro.\n`;
    const block = () => within(screen.getByRole('region', { name: 'Conflicting change' }));

    it.each([
      ['Keep mine', 'Intro.\n\n# A\n\nOutro.\n'],
      ['Keep cloud', 'Intro.\n\n# B\n\nOutro.\n'],
      ['Keep both', 'Intro.\n\n# A\n\n# B\n\nOutro.\n'],
    ])('%s: the kept text becomes page content and the block count drops', (button, expected) => {
      const onConflictCount = vi.fn();
      const { onChange, editor } = setup(body, { onConflictCount });
      fireEvent.click(block().getByRole('button', { name: button }));
      expect(onChange).toHaveBeenLastCalledWith(expected);
      expect(onConflictCount).toHaveBeenLastCalledWith(0);
      const headings = editor.state.doc.content.content.filter((n) => n.type.name === 'heading').map((n) => n.textContent);
      expect(headings).toEqual(button === 'Keep both' ? ['A', 'B'] : [button === 'Keep mine' ? 'A' : 'B']);
    });

    it('shows an empty side as "(empty)", and keeping it removes the hunk', () => {
      const { onChange } = setup('Intro.\n\n<<<<<<< HEAD\n=======\ngone\n>>>>>>> cloud\n\nOutro.\n');
      expect(block().getByText('(empty)')).toBeTruthy();
      fireEvent.click(block().getByRole('button', { name: 'Keep mine' }));
      expect(onChange).toHaveBeenLastCalledWith('Intro.\n\nOutro.\n');
    });

    it('edits by hand from either side; "Back" drops the typing and "Use this" keeps it', () => {
      const { onChange } = setup(body);
      fireEvent.click(block().getByRole('button', { name: 'Edit manually' }));
      expect(block().getByText('Editing (prefilled from Mine)')).toBeTruthy();
      const area = () => block().getByRole('textbox', { name: 'Merged text' }) as HTMLTextAreaElement;
      expect([area().value, Number(area().rows)]).toEqual(['# A', 3]);
      fireEvent.click(block().getByRole('button', { name: 'Use Cloud as starting point' }));
      expect([block().getByText('Editing (prefilled from Cloud)') !== null, area().value]).toEqual([true, '# B']);
      fireEvent.change(area(), { target: { value: 'typed away' } });
      fireEvent.click(block().getByRole('button', { name: 'Back' }));
      expect(block().getByRole('button', { name: 'Keep mine' })).toBeTruthy();
      expect(onChange).not.toHaveBeenCalled();
      fireEvent.click(block().getByRole('button', { name: 'Edit manually' }));
      expect(area().value).toBe('# A');
      fireEvent.change(area(), { target: { value: '# A and B\n\n- merged' } });
      fireEvent.click(block().getByRole('button', { name: 'Use this' }));
      expect(onChange).toHaveBeenLastCalledWith('Intro.\n\n# A and B\n\n- merged\n\nOutro.\n');
    });

    it('shows the user\'s text as "Mine" when set-aside changes came back in conflict (cloud first)', () => {
      const { onChange } = setup(body, { conflictSidesSwapped: true });
      fireEvent.click(block().getByRole('button', { name: 'Keep mine' }));
      expect(onChange).toHaveBeenLastCalledWith('Intro.\n\n# B\n\nOutro.\n');
    });
  });

  describe('a wireframe block', () => {
    const body = 'Intro.\n\n```vimora:Login\n# the form\nelement button 10 10 100 30 "Go"\n```\n\nOutro.\n';
    type EditElement = HTMLElement & { editor: import('../../../vimora/editor/controller').VimoraEditorController };
    const visual = async () => {
      fireEvent.click(screen.getByRole('button', { name: 'Edit' }));
      const element = await waitFor(() => {
        const found = document.querySelector<EditElement>('vimora-edit');
        expect(found?.editor.doc.pages[0]?.elements).toHaveLength(1);
        return found!;
      }, { timeout: 10000 });
      return element;
    };

    it('opens the visual editor on the block as written; opening and closing changes nothing', async () => {
      const { onChange } = setup(body);
      await waitFor(() => expect(document.querySelector('.vimora-block vimora-view')).not.toBeNull(), { timeout: 10000 });
      const element = await visual();
      expect([element.id, element.getAttribute('code')]).toEqual(['vimora-edit-1', '```vimora:Login\n# the form\nelement button 10 10 100 30 "Go"\n```']);
      fireEvent.keyDown(document.body, { key: 'Escape' });
      await waitFor(() => expect(document.querySelector('vimora-edit')).toBeNull());
      expect(onChange).not.toHaveBeenCalled();
    });

    it('takes each committed wireframe change into the page as one step the page can undo', async () => {
      const { onChange, editor } = setup(body);
      const element = await visual();
      act(() => {
        element.editor.move(['p0e1'], 30, 0);
      });
      expect(onChange).toHaveBeenLastCalledWith('Intro.\n\n```vimora:Login\nelement button 40 10 100 30 "Go"\n```\n\nOutro.\n');
      act(() => {
        editor.commands.undo();
      });
      expect(onChange).toHaveBeenLastCalledWith(body);
    });
  });

  it('the toolbar toggles formatting without taking the focus, and shows what is active', () => {
    const { editor } = setup('Plain words.\n');
    act(() => void editor.commands.setTextSelection({ from: 1, to: 6 }));
    const bold = screen.getByRole('button', { name: 'Bold (⌘B)' });
    expect(fireEvent.mouseDown(bold)).toBe(false); // default prevented: the editor keeps the selection
    fireEvent.click(bold);
    expect(editor.isActive('bold')).toBe(true);
    expect(bold.getAttribute('aria-pressed')).toBe('true');
    const labels = within(screen.getByRole('toolbar')).getAllByRole('button').map((b) => b.getAttribute('aria-label'));
    expect(labels).toEqual([
      'Bold (⌘B)', 'Italic (⌘I)', 'Underline (⌘U)', 'Strikethrough', 'Heading 1', 'Heading 2', 'Heading 3',
      'Bullet list', 'Ordered list', 'Task list', 'Link (⌘K)', 'Insert image', 'Inline code', 'Code block',
      'Insert wireframe / mockup', 'Blockquote', 'Horizontal rule',
    ]);
  });

  it('Ctrl+K links the selected word to a page, written relative to this page', async () => {
    const { editor, onChange } = setup('See the docs here.\n');
    act(() => void editor.commands.setTextSelection({ from: 9, to: 13 }));
    fireEvent.keyDown(editor.view.dom, { key: 'k', code: 'KeyK', ctrlKey: true });
    const dialog = await screen.findByRole('dialog');
    fireEvent.change(within(dialog).getByPlaceholderText('Search docs…'), { target: { value: 'page b' } });
    fireEvent.click(within(dialog).getByRole('button', { name: /Page B/ }));
    expect(onChange).toHaveBeenLastCalledWith('See the [docs](b.md) here.\n');

    fireEvent.keyDown(editor.view.dom, { key: 'k', code: 'KeyK', ctrlKey: true });
    const again = await screen.findByRole('dialog');
    fireEvent.change(within(again).getByPlaceholderText('Search docs…'), { target: { value: 'zzz' } });
    expect(again.textContent).toContain('No docs match "zzz".');
  });

  it('leaves no focus pending after a toolbar button or a link: a field focused next keeps it', async () => {
    const { editor, onChange } = setup('See the docs here.\n');
    act(() => void editor.commands.setTextSelection({ from: 9, to: 13 }));
    // Each command starts away from the editor: on a toolbar button, in the dialog's field.
    const italic = screen.getByRole('button', { name: 'Italic (⌘I)' });
    italic.focus();
    fireEvent.click(italic);
    fireEvent.keyDown(editor.view.dom, { key: 'k', code: 'KeyK', ctrlKey: true });
    const dialog = await screen.findByRole('dialog');
    const search = within(dialog).getByPlaceholderText('Search docs…');
    search.focus();
    fireEvent.change(search, { target: { value: 'page b' } });
    fireEvent.click(within(dialog).getByRole('button', { name: /Page B/ }));
    expect(onChange).toHaveBeenLastCalledWith('See the [*docs*](b.md) here.\n');
    expect(editor.view.hasFocus()).toBe(true);

    const field = document.body.appendChild(document.createElement('input'));
    field.focus();
    // A few animation frames later, nothing has taken the focus back.
    await act(() => new Promise((resolve) => setTimeout(resolve, 100)));
    expect(document.activeElement).toBe(field);
    field.remove();
  });

  it.each([
    ['stored', '_assets/shot.png', 'Text![shot.png](../_assets/shot.png)\n'],
    ['failed', new Error('disk full'), 'Text\n'],
  ])('a pasted image shows its temporary address until the upload has %s', async (_, outcome, written) => {
    const { editor, onChange, finish, uploads } = setup('Text\n');
    caretAfter(editor, 'Text');
    const data = new DataTransfer();
    data.items.add(new File(['png'], 'shot.png', { type: 'image/png' }));
    const pasted = new Event('paste', { bubbles: true, cancelable: true }) as ClipboardEvent;
    Object.defineProperty(pasted, 'clipboardData', { value: data });
    act(() => void editor.view.dom.dispatchEvent(pasted));
    expect(onChange).toHaveBeenLastCalledWith('Text![shot.png](blob:test/1)\n');
    finish(outcome);
    await act(() => uploads.settled('guide/a.md'));
    await waitFor(() => expect(onChange).toHaveBeenLastCalledWith(written));
  });
});
