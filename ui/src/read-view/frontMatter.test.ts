import { describe, expect, it } from 'vitest';
import { splitFrontMatter } from './frontMatter';

describe('splitting a page into front matter and body', () => {
  it.each([
    ['no front matter', '# Title\n', {}, '# Title\n'],
    ['keys and body', '---\ntitle: Setup\nicon: book-open\n---\n\n# Setup\n', { title: 'Setup', icon: 'book-open' }, '\n# Setup\n'],
    ['a byte-order mark first', '\uFEFF---\ntitle: A\n---\nbody', { title: 'A' }, 'body'],
    ['CRLF lines', '---\r\ntitle: A\r\n---\r\nbody', { title: 'A' }, 'body'],
    [
      'quoted values',
      '---\ntitle: "Say \\"hi\\" \\\\ bye"\nbanner: \'_assets/a: b.png\'\nbannerPosition:   50% 20%  \n---\n',
      { title: 'Say "hi" \\ bye', banner: '_assets/a: b.png', bannerPosition: '50% 20%' },
      '',
    ],
    ['a later key wins; other lines are ignored', '---\ntitle: A\n  indented: x\n- item\ntitle: B\n---\n', { title: 'B' }, ''],
    ['no closing line', '---\ntitle: A\n', {}, '---\ntitle: A\n'],
    ['a rule in the body is no front matter', 'Intro\n\n---\n\nMore', {}, 'Intro\n\n---\n\nMore'],
  ])('%s', (_, text, fields, body) => {
    const page = splitFrontMatter(text);
    expect({ ...page.fields }).toEqual(fields);
    expect(page.body).toBe(body);
  });
});
