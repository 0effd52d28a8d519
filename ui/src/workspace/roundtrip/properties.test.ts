import { describe, expect, it } from 'vitest';
import { quoteValue, readProperties, setProperties } from './properties';

const WIREFRAMES = `---
title: Login
# shown in the sidebar
vimora:
  import:
    - shared/widgets.md   # the kit
    - "forms.md"
zeta: 'kept as written'
---

# Login
`;

describe('setProperties', () => {
  it.each([
    ['rewrites a key in place', '---\ntitle: Old\nicon: Book\n---\n\nBody', { title: 'New' }, '---\ntitle: New\nicon: Book\n---\n\nBody'],
    [
      'appends new keys after the others, in their order',
      '---\nzeta: z\n---\nBody',
      { bannerPosition: '10% 20%', banner: '_assets/a.png', title: 'T' },
      '---\nzeta: z\ntitle: T\nbanner: _assets/a.png\nbannerPosition: 10% 20%\n---\nBody',
    ],
    ['removes an emptied key', '---\ntitle: T\nicon: Book\n---\n\nBody', { icon: '' }, '---\ntitle: T\n---\n\nBody'],
    [
      'clearing the banner removes its position too',
      '---\nbanner: _assets/a.png\nbannerPosition: 1% 2%\ntitle: T\n---\nBody',
      { banner: '' },
      '---\ntitle: T\n---\nBody',
    ],
    ['removes a block left empty, with its blank line', '---\ntitle: T\n---\n\n# Body\n', { title: '' }, '# Body\n'],
    ['starts a block on a page without one', '# Body\n', { icon: 'Book' }, '---\nicon: Book\n---\n\n# Body\n'],
    ['leaves a page without a block alone when nothing is set', '\n\n# Body', { title: '' }, '\n\n# Body'],
    ['leaves a key whose value stays the same as written', "---\ntitle: 'Same'\n---\nB", { title: 'Same', icon: '' }, "---\ntitle: 'Same'\n---\nB"],
    ['a later line of the same key wins, and the earlier ones go', '---\ntitle: A\nx: 1\ntitle: B\n---\nB', { title: 'C' }, '---\nx: 1\ntitle: C\n---\nB'],
    ['keeps the byte-order mark before a new block', '\uFEFFBody', { title: 'T' }, '\uFEFF---\ntitle: T\n---\n\nBody'],
    ['keeps the byte-order mark when rewriting', '\uFEFF---\ntitle: A\n---\nBody', { title: 'B' }, '\uFEFF---\ntitle: B\n---\nBody'],
    ['keeps CRLF line ends when rewriting and appending', '---\r\ntitle: A\r\n---\r\nB\r\n', { title: 'B', icon: 'Cog' }, '---\r\ntitle: B\r\nicon: Cog\r\n---\r\nB\r\n'],
    ['writes a new block with the page’s CRLF', 'B\r\nC\r\n', { title: 'T' }, '---\r\ntitle: T\r\n---\r\n\r\nB\r\nC\r\n'],
    ['removes a CRLF block left empty', '---\r\nicon: Cog\r\n---\r\n\r\nB\r\n', { icon: '' }, 'B\r\n'],
    ['a value stays on one line', 'B', { title: 'two\nlines' }, '---\ntitle: two lines\n---\n\nB'],
  ])('%s', (_, text, changes, expected) => {
    expect(setProperties(text, changes)).toBe(expected);
  });

  it('keeps the wireframe imports, comments and other keys byte for byte', () => {
    const out = setProperties(WIREFRAMES, { title: 'Sign in', icon: 'LogIn', banner: '_assets/b.png', bannerPosition: '50% 50%' });
    expect(out).toBe(WIREFRAMES.replace('title: Login', 'title: Sign in').replace("zeta: 'kept as written'\n", "zeta: 'kept as written'\nicon: LogIn\nbanner: _assets/b.png\nbannerPosition: 50% 50%\n"));
    expect(setProperties(out, { title: 'Login', icon: '', banner: '' })).toBe(WIREFRAMES);
  });

  it('setting and clearing a property on a page without front matter gives the page back', () => {
    const page = '# Body\n\ntext\n';
    expect(setProperties(setProperties(page, { title: 'T', icon: 'Book' }), { title: '', icon: '' })).toBe(page);
  });
});

describe('property values', () => {
  it.each([
    ['plain', 'plain'],
    ['Setup: step 1', '"Setup: step 1"'],
    ['C# notes', '"C# notes"'],
    [' padded ', '" padded "'],
    ["'quoted", `"'quoted"`],
    ['"Hello" \\ world', '"\\"Hello\\" \\\\ world"'],
    ['`code`', '"`code`"'],
    ...['!', '&', '*', '?', '|', '>', '%', '@'].map((c) => [`${c}x`, `"${c}x"`]),
    ['50% 50%', '50% 50%'],
    ['ends with a quote"', 'ends with a quote"'],
    ['', '""'],
  ])('%j is written as %s', (value, written) => {
    expect(quoteValue(value)).toBe(written);
  });

  it.each(['Setup: step 1', '"Hello" \\ world', ' padded ', "'quoted", 'ends with a quote"', 'it\'s "fine"', '#1 page'])(
    '%j reads back as set',
    (title) => {
      const page = setProperties('Body', { title });
      expect(readProperties(page).title).toBe(title);
      expect(readProperties(setProperties(page, { icon: 'Book' })).title).toBe(title);
    },
  );

  it('reads the four keys, empty when absent', () => {
    expect(readProperties(WIREFRAMES)).toEqual({ title: 'Login', icon: '', banner: '', bannerPosition: '' });
    expect(readProperties('---\nicon: "Book"\nbanner: _assets/a b.png\nbannerPosition: 5% 6%\n---\n')).toEqual({
      title: '',
      icon: 'Book',
      banner: '_assets/a b.png',
      bannerPosition: '5% 6%',
    });
  });
});
