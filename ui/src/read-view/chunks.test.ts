import { describe, expect, it } from 'vitest';
import { splitForRendering } from './chunks';

const filler = (n: number) => `${'Words of a paragraph that fills the page. '.repeat(n)}\n`;

describe('splitting a long page into parts', () => {
  it('keeps a short page whole', () => {
    const body = `# A\n\n${filler(100)}\n# B\n`;
    expect(splitForRendering(body)).toEqual([body]);
  });

  it('splits at top-level headings only, never inside fenced code, and loses no line', () => {
    const fenced = '```md\n# not a heading\n' + filler(300) + '```\n';
    const body = [`# One\n${filler(250)}`, `  # indented\n${filler(10)}`, `## Two\n${fenced}`, `# Three\n${filler(900)}`, `# Four\n${filler(10)}`].join('\n');
    const parts = splitForRendering(body);
    expect(parts.join('\n')).toBe(body);
    // The first part is short, the others longer: "# Three" comes too soon after "## Two".
    expect(parts.map((p) => p.split('\n', 1)[0])).toEqual(['# One', '## Two', '# Four']);
    expect(parts[1]).toContain('# not a heading');
    expect(parts[1]).toContain('# Three');
  });

  it('repeats link reference definitions after every part', () => {
    const body = `# One\n[docs][ref]\n${filler(250)}\n# Two\n${filler(900)}\n# Three\n\n[ref]: https://example.com/docs\n[^note]: A footnote.\n`;
    const parts = splitForRendering(body);
    expect(parts.length).toBeGreaterThan(1);
    for (const part of parts) expect(part.endsWith('\n\n[ref]: https://example.com/docs\n')).toBe(true);
  });
});
