import { describe, expect, it } from 'vitest';
import { readWireframeMeta } from './meta';

describe('the wireframe keys of a front matter', () => {
  it.each([
    ['a list under the key', '---\ntitle: A\nvimora:\n  import:\n    - ./parts.md\n    - "../shared/kit.md"\n---\nbody', ['./parts.md', '../shared/kit.md']],
    ['a bracketed list', "---\nvimora:\n  import: [a.md, 'b.md' , \"c d.md\"]\n---\n", ['a.md', 'b.md', 'c d.md']],
    ['an empty bracketed list', '---\nvimora:\n  import: []\n---\n', []],
    ['a single path', '---\nvimora:\n  import: "kit.md"  # the shared kit\n---\n', 'kit.md'],
    ['a "#" inside quotes', "---\nvimora:\n  import: 'kit #2.md'\n---\n", 'kit #2.md'],
    ['CRLF lines and blank lines inside', '---\r\nvimora:\r\n\r\n  import:\r\n    - a.md\r\n---\r\n', ['a.md']],
    ['the list ends at a less indented line', '---\nvimora:\n  import:\n    - a.md\n  other: x\n    - b.md\n---\n', ['a.md']],
  ])('%s', (_, text, imports) => {
    expect(readWireframeMeta(text).meta).toEqual({ vimora: { import: imports } });
  });

  it.each([
    ['no front matter', 'vimora:\n  import: a.md\n'],
    ['an unclosed front matter', '---\nvimora:\n  import: a.md\n'],
    ['no vimora key', '---\ntitle: A\nimport: a.md\n---\n'],
    ['a value on the key line', '---\nvimora: yes\n  import: a.md\n---\n'],
  ])('nothing from %s', (_, text) => {
    expect(readWireframeMeta(text).meta).toEqual({});
  });

  it('an import outside the key is not one', () => {
    expect(readWireframeMeta('---\nvimora:\n  other: 1\nimport: a.md\n---\n').meta).toEqual({ vimora: {} });
  });

  it('the body is the text after the closing line', () => {
    expect(readWireframeMeta('---  \nvimora:\n  import: a.md\n---\t\n```vimora\nrow\n```\n').body).toBe('```vimora\nrow\n```\n');
    expect(readWireframeMeta('# Page\n').body).toBe('# Page\n');
  });
});
