// @vitest-environment node
import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { extractBlocks } from '../../src/vimora/blocks';
import { fencesOf, wireframeLines } from './pages';

const pageLine = fc.constantFrom('```vimora', '```vimora:Sign in', '```vimora ', '```vimora\r', '```js', '```', '```\r', ' ```', 'x ```', 'element box 0 0 1 1 ""', 'prose', '');

describe('the fences of a page', () => {
  it('are the blocks the parser reads', () => {
    fc.assert(
      fc.property(fc.array(pageLine, { maxLength: 14 }), (lines) => {
        const bodies = fencesOf(lines).map(({ open, close }) => lines.slice(open + 1, close).join('\n'));
        if (bodies.length > 0) expect(extractBlocks(lines.join('\n')).map((b) => b.body)).toEqual(bodies);
      }),
      { numRuns: 2000 },
    );
  });

  it('keep their lines where they are; every other line is emptied', () => {
    const page = '# T\nelement of prose\n```vimora:A\nrow 0 0 1 1\nend\n```\ntext after\n```vimora\n';
    expect(wireframeLines(page)).toBe('\n\n```vimora:A\nrow 0 0 1 1\nend\n```\n\n\n');
  });
});
