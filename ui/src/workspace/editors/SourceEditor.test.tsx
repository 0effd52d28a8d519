import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { undo } from '@codemirror/commands';
import { EditorView } from '@codemirror/view';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { SourceEditor } from './SourceEditor';

const PAGE = '---\ntitle: A\n---\n\n# A\n';

function show(text: string) {
  const onChange = vi.fn();
  const onSave = vi.fn();
  const view = render(<SourceEditor text={text} onChange={onChange} onSave={onSave} />);
  const content = screen.getByRole('textbox', { name: 'Markdown source' });
  const editor = EditorView.findFromDOM(content)!;
  const rerender = (next: string) => view.rerender(<SourceEditor text={next} onChange={onChange} onSave={onSave} />);
  return { onChange, onSave, content, editor, rerender };
}

afterEach(cleanup);

describe('source editor', () => {
  it('shows the whole file and reports every change as the whole new text', () => {
    const { editor, onChange } = show(PAGE);
    expect(editor.state.doc.toString()).toBe(PAGE);
    act(() => editor.dispatch({ changes: { from: PAGE.length, insert: '\nMore.' }, userEvent: 'input.type' }));
    expect(onChange).toHaveBeenLastCalledWith(`${PAGE}\nMore.`);
  });

  it('continues a list on Enter', () => {
    const { editor, onChange } = show('- one');
    act(() => {
      editor.dispatch({ selection: { anchor: 5 } });
      fireEvent.keyDown(editor.contentDOM, { key: 'Enter', code: 'Enter' });
    });
    expect(onChange).toHaveBeenLastCalledWith('- one\n- ');
  });

  it('makes a Markdown link of a URL pasted over selected text', () => {
    const { editor, onChange } = show('see docs');
    act(() => editor.dispatch({ selection: { anchor: 4, head: 8 } }));
    const clipboardData = { getData: (type: string) => (type === 'text/plain' ? 'https://example.com/docs' : '') };
    fireEvent.paste(editor.contentDOM, { clipboardData });
    expect(onChange).toHaveBeenLastCalledWith('see [docs](https://example.com/docs)');
  });

  it('takes a text from outside without reporting it, keeps the cursor around it, and undo stops there', () => {
    const { editor, onChange, rerender } = show(PAGE);
    act(() => editor.dispatch({ changes: { from: PAGE.length, insert: 'x' }, selection: { anchor: PAGE.length + 1 } }));
    onChange.mockClear();
    const outside = `---\ntitle: Longer title\n---\n\n# A\nx`;
    rerender(outside);
    expect(editor.state.doc.toString()).toBe(outside);
    expect(editor.state.selection.main.head).toBe(outside.length);
    expect(undo(editor)).toBe(false);
    expect(onChange).not.toHaveBeenCalled();
  });

  it('saves on Ctrl+S and keeps the key from the window', () => {
    const { content, onSave } = show(PAGE);
    const windowKeys = vi.fn();
    window.addEventListener('keydown', windowKeys);
    fireEvent.keyDown(content, { key: 's', code: 'KeyS', ctrlKey: true });
    window.removeEventListener('keydown', windowKeys);
    expect(onSave).toHaveBeenCalledTimes(1);
    expect(windowKeys.mock.calls[0]?.[0].defaultPrevented).toBe(true);
  });

  it('takes the focus once shown', async () => {
    vi.useFakeTimers();
    try {
      const { content } = show(PAGE);
      await act(() => vi.advanceTimersByTimeAsync(30));
      expect(content.contains(document.activeElement) || content === document.activeElement).toBe(true);
    } finally {
      vi.useRealTimers();
    }
  });
});
