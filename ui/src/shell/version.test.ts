import { describe, expect, it } from 'vitest';
import { isOlderVersion } from './version';

describe('isOlderVersion against the minimum 0.9.5', () => {
  it.each([
    ['0.9.4', true],
    ['0.9', true],
    ['0.8.99', true],
    ['', true],
    ['0.9.5', false],
    ['0.9.5-beta.1', false],
    ['0.9.4-rc', true],
    ['0.9.6', false],
    ['0.10.0', false],
    ['1.0', false],
    ['1', false],
    ['0.9.5.9', false],
    ['x.y.z', true],
  ])('%s → %s', (version, older) => {
    expect(isOlderVersion(version, '0.9.5')).toBe(older);
  });

  it('decides at the first differing part and treats equal versions as not older', () => {
    expect(isOlderVersion('1.2.3', '1.10.0')).toBe(true);
    expect(isOlderVersion('2.0.0', '1.99.99')).toBe(false);
    expect(isOlderVersion('1.0', '1.0.0')).toBe(false);
    expect(isOlderVersion('1.0.0', '1.0')).toBe(false);
  });
});
