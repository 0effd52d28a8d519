import { describe, expect, it } from 'vitest';
import { activeEditor, onActiveEditor, setActiveEditor } from './activeEditor';

describe('the active editor', () => {
  it('tells subscribers of each change once, until they leave', () => {
    const seen: (string | null)[] = [];
    const leave = onActiveEditor((editor) => seen.push(editor?.id ?? null));
    const [a, b] = ['a', 'b'].map((id) => Object.assign(document.createElement('div'), { id }));
    setActiveEditor(a!);
    setActiveEditor(a!);
    setActiveEditor(b!);
    leave();
    setActiveEditor(null);
    expect(seen).toEqual(['a', 'b']);
    expect(activeEditor()).toBeNull();
  });
});
