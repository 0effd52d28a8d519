import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FIRST_UPDATE_CHECK_MS, startUpdateChecks, UPDATE_CHECK_PERIOD_MS } from './updates';
import type { AvailableUpdate } from '../../platform/types';

const update = (version: string): AvailableUpdate => ({ version, currentVersion: '0.3.8', body: '', managed: null });

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('periodic update check', () => {
  it('checks 5 s after start, then every 6 h, and opens the updater for a new version', async () => {
    const check = vi.fn(async () => update('0.4.0'));
    const openUpdater = vi.fn(async () => null);
    const stop = startUpdateChecks({ check, skippedVersion: () => null, openUpdater });

    await vi.advanceTimersByTimeAsync(FIRST_UPDATE_CHECK_MS - 1);
    expect(check).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(check).toHaveBeenCalledTimes(1);
    expect(openUpdater).toHaveBeenCalledTimes(1);

    await vi.advanceTimersByTimeAsync(UPDATE_CHECK_PERIOD_MS);
    expect(check).toHaveBeenCalledTimes(2);

    stop();
    await vi.advanceTimersByTimeAsync(2 * UPDATE_CHECK_PERIOD_MS);
    expect(check).toHaveBeenCalledTimes(2);
  });

  it.each([
    ['the skipped version', async () => update('0.4.0')],
    ['no update', async () => null],
    ['a failed check', async () => Promise.reject('feed unreachable')],
  ])('stays silent for %s', async (_, check) => {
    const openUpdater = vi.fn(async () => null);
    startUpdateChecks({ check, skippedVersion: () => '0.4.0', openUpdater });
    await vi.advanceTimersByTimeAsync(FIRST_UPDATE_CHECK_MS);
    expect(openUpdater).not.toHaveBeenCalled();
  });

  it('ignores a check that answers after the loop was stopped', async () => {
    let answer: (u: AvailableUpdate) => void = () => {};
    const openUpdater = vi.fn(async () => null);
    const stop = startUpdateChecks({
      check: () => new Promise((resolve) => (answer = resolve)),
      skippedVersion: () => null,
      openUpdater,
    });
    await vi.advanceTimersByTimeAsync(FIRST_UPDATE_CHECK_MS);
    stop();
    answer(update('0.4.0'));
    await vi.advanceTimersByTimeAsync(0);
    expect(openUpdater).not.toHaveBeenCalled();
  });
});
