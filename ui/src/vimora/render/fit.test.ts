import { describe, expect, it } from 'vitest';
import { ellipsize, shrinkSize, wrapLines } from './fit';

// Every character is 10 wide, "…" too, so widths are easy to follow.
const measure = (text: string) => text.length * 10;

describe('ellipsize', () => {
  it.each([
    ['fits whole', 'Submit', 60, 'Submit'],
    ['cut with an ellipsis', 'Submit order', 60, 'Submi…'],
    ['trailing spaces before the ellipsis go', 'Ab   cdef', 60, 'Ab…'],
    ['only the ellipsis fits', 'Submit', 10, '…'],
    ['not even the ellipsis fits', 'Submit', 9, ''],
  ])('%s', (_name, text, width, expected) => {
    expect(ellipsize(text, width, measure)).toBe(expected);
  });
});

describe('wrapLines', () => {
  it.each([
    ['fills lines greedily with words', 'aa bb cc dd', 50, 9, ['aa bb', 'cc dd']],
    ['newlines start paragraphs; an empty one is an empty line', 'aa\n\nbb', 50, 9, ['aa', '', 'bb']],
    ['a word wider than the box stays whole', 'abcdefghij kl', 50, 9, ['abcdefghij', 'kl']],
    ['text beyond the last line ends it with an ellipsis', 'aa bb cc dd ee', 50, 2, ['aa bb', 'cc d…']],
    ['a paragraph beyond the last line counts as more text', 'aa\nbb', 50, 1, ['aa…']],
    ['exactly filling the lines needs no ellipsis', 'aa bb cc', 50, 2, ['aa bb', 'cc']],
  ])('%s', (_name, text, width, maxLines, expected) => {
    expect(wrapLines(text, width, maxLines, measure)).toEqual(expected);
  });

  it('cuts a very long last line by bisection, not character by character', () => {
    let calls = 0;
    const counting = (text: string) => {
      calls++;
      return measure(text);
    };
    const lines = wrapLines(`${'x'.repeat(50_000)} b`, 100, 1, counting);
    expect(lines).toEqual([`${'x'.repeat(9)}…`]);
    expect(calls).toBeLessThan(100);
  });
});

describe('shrinkSize', () => {
  const fitsUpTo = (largest: number) => (size: number) => size <= largest;
  it.each([
    ['keeps the size when the text fits', 14, 9, fitsUpTo(20), 14],
    ['finds the largest fitting size, rounded down', 20, 9, fitsUpTo(13.7), 13],
    ['never goes below the minimum', 20, 10, fitsUpTo(4), 10],
    ['a minimum above the size is the size', 12, 16, fitsUpTo(4), 12],
  ])('%s', (_name, size, min, fits, expected) => {
    expect(shrinkSize(size, min, fits)).toBe(expected);
  });
});
