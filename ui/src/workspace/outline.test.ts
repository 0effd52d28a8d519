import { describe, expect, it } from 'vitest';
import { extractOutline } from './outline';

describe('extractOutline', () => {
  it('takes level 2 and 3 headings outside fences, cleaned of inline Markdown, with unique slugs', () => {
    const text = [
      '---', 'title: T', '---',
      '# Page',
      '## Setup ##',
      '```sh', '## not a heading', '```',
      '### Use [the **CLI**](cli.md) and `npm`',
      '## Setup',
      '#### Too deep',
      '##    ',
      '##No space',
      '  ## _Indented_ *emphasis*',
    ].join('\n');
    expect(extractOutline(text)).toEqual([
      { level: 2, text: 'Setup', slug: 'setup' },
      { level: 3, text: 'Use the CLI and npm', slug: 'use-the-cli-and-npm' },
      { level: 2, text: 'Setup', slug: 'setup-1' },
      { level: 2, text: 'Indented emphasis', slug: 'indented-emphasis' },
    ]);
  });

  it('counts headings of every level for slugs, as the page does', () => {
    expect(extractOutline('# Intro\n## Intro\n#### Intro\n### Intro').map((i) => i.slug)).toEqual(['intro-1', 'intro-3']);
  });

  it('is empty for a page without such headings', () => {
    expect(extractOutline('# Only a title\n\nText.')).toEqual([]);
  });
});
