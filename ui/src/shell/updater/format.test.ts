import { describe, expect, it } from 'vitest';
import { formatMiB, progressPercent } from './format';

const MIB = 1024 * 1024;

describe('download sizes and progress', () => {
  it.each([
    [10 * MIB, '10'],
    [10.5 * MIB, '10.5'],
    [20 * MIB - 1, '20'],
    [0.04 * MIB, '0'],
    [1.26 * MIB, '1.3'],
    [0, '0'],
  ])('%d bytes read %s MiB', (bytes, text) => expect(formatMiB(bytes)).toBe(text));

  it.each([
    [10 * MIB, 20 * MIB, 50],
    [1, 3, 33],
    [2, 3, 67],
    [30, 20, 100],
    [5, undefined, 30],
    [0, 0, 100],
  ])('%d of %s fills %d %%', (downloaded, total, percent) =>
    expect(progressPercent(downloaded, total)).toBe(percent));
});
