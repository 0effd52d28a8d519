import { describe, expect, it } from 'vitest';
import { createRequests } from './requests';

describe('createRequests', () => {
  it('keeps only the latest of the superseding requests, and none after cancelAll', () => {
    const requests = createRequests();
    const first = requests.latest();
    const beside = requests.concurrent();
    expect(first()).toBe(true);
    const second = requests.latest();
    expect([first(), second(), beside()]).toEqual([false, true, true]);
    requests.cancelAll();
    expect([second(), beside()]).toEqual([false, false]);
    // A request started after cancelling is current again.
    expect(requests.latest()()).toBe(true);
    expect(requests.concurrent()()).toBe(true);
  });
});
