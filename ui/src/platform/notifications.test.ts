import { describe, expect, it, vi } from 'vitest';
import { createNotifier, type NotificationFacility } from './notifications';

const flush = () => new Promise((r) => setTimeout(r, 0));

function facility(over: Partial<NotificationFacility>) {
  const f: NotificationFacility = {
    webPermission: () => 'default',
    shellGranted: async () => false,
    request: async () => 'denied',
    show: vi.fn(async () => null),
    hasFocus: () => false,
    ...over,
  };
  return { f, request: vi.spyOn(f, 'request'), shellGranted: vi.spyOn(f, 'shellGranted') };
}

const CASES: [string, Partial<NotificationFacility>, boolean][] = [
    ['the web answer granted', { webPermission: () => 'granted', shellGranted: async () => false }, true],
    ['the web answer denied, though the desktop would allow it', { webPermission: () => 'denied', shellGranted: async () => true }, false],
    ['no web answer, the desktop allows it', { shellGranted: async () => true }, true],
    ['no web answer, the user grants it when asked', { request: async () => 'granted' }, true],
    ['no web answer, the user dismisses the question', { request: async () => 'default' }, false],
    ['asking fails', { shellGranted: () => Promise.reject(new Error('no bus')) }, false],
    ['no web notifications at all, the desktop allows it', { webPermission: () => undefined, shellGranted: async () => true }, true],
];

describe('desktop notifications', () => {
  it.each(CASES)('%s', async (_, over, shown) => {
    const { f } = facility(over);
    createNotifier('Handbook', f)('Merge committed');
    await flush();
    if (shown) expect(f.show).toHaveBeenCalledWith('Handbook', 'Merge committed');
    else expect(f.show).not.toHaveBeenCalled();
  });

  it('stays quiet while the window has the focus unless forced, and settles permission once', async () => {
    let focused = true;
    const { f, request, shellGranted } = facility({ hasFocus: () => focused, request: async () => 'granted' });
    const notify = createNotifier('Handbook', f);
    notify('Pulled');
    await flush();
    expect(f.show).not.toHaveBeenCalled();
    notify('2 files need conflict resolution', true);
    focused = false;
    notify('Pulled');
    await flush();
    expect(vi.mocked(f.show).mock.calls).toEqual([
      ['Handbook', '2 files need conflict resolution'],
      ['Handbook', 'Pulled'],
    ]);
    expect([shellGranted.mock.calls.length, request.mock.calls.length]).toEqual([1, 1]);
  });

  it('ignores a failure to show', async () => {
    const { f } = facility({ webPermission: () => 'granted', show: () => Promise.reject(new Error('no daemon')) });
    expect(() => createNotifier('Handbook', f)('Pulled')).not.toThrow();
    await flush();
  });
});
