import { describe, expect, it } from 'vitest';
import { appendCapped, downloadProgress, formatSize } from './format';

describe('formatSize', () => {
  it.each([
    [0, '0 MB'],
    [-5, '0 MB'],
    [512_000, '500 KB'],
    [1024 * 1024, '1.0 MB'],
    [1_572_864, '1.5 MB'],
    [31_457_280, '30.0 MB'],
  ])('%i bytes → %s', (bytes, text) => {
    expect(formatSize(bytes)).toBe(text);
  });
});

describe('downloadProgress', () => {
  it.each([
    // Size not announced: a fixed 10 % bar and the amount so far.
    [512_000, 0, { fill: '10%', amount: '500 KB downloaded', percent: 'starting…' }],
    [0, 0, { fill: '10%', amount: '0 MB downloaded', percent: 'starting…' }],
    [1_572_864, 31_457_280, { fill: '5.0%', amount: '1.5 MB / 30.0 MB', percent: '5%' }],
    // The whole percentage never rounds up to a finished download.
    [999, 1000, { fill: '99.9%', amount: '1 KB / 1 KB', percent: '99%' }],
    // A server that sends more than it announced does not overflow the bar.
    [3_000_000, 2_000_000, { fill: '100.0%', amount: '2.9 MB / 1.9 MB', percent: '100%' }],
  ])('%i of %i', (downloaded, total, view) => {
    expect(downloadProgress(downloaded, total)).toEqual(view);
  });
});

describe('appendCapped', () => {
  it('keeps the newest lines up to the cap', () => {
    let lines: string[] = [];
    for (let i = 1; i <= 600; i++) lines = appendCapped(lines, `line ${i}`, 500);
    expect(lines).toHaveLength(500);
    expect(lines[0]).toBe('line 101');
    expect(lines.at(-1)).toBe('line 600');
  });
});
