import { afterEach, describe, expect, expectTypeOf, it, vi } from 'vitest';
import type { CommitRecord, Events } from './contract';
import { assetUrl, invoke, listen, listenCoalesced, type ResultOf } from './bridge';

function fakeIpc(postMessage: (message: string) => Promise<unknown>) {
  window.webkit = { messageHandlers: { ipc: { postMessage } } };
}

afterEach(() => {
  delete window.webkit;
});

describe('the contract (held by the type check)', () => {
  it('types names, argument keys, results and events from the backend table', async () => {
    fakeIpc(async () => '{"ok":true,"value":null}');
    // @ts-expect-error a mistyped argument key
    await invoke('read_doc', { projectRoot: '/p', relpath: 'a.md' });
    // @ts-expect-error a required argument left out
    await invoke('write_doc', { projectRoot: '/p', relPath: 'a.md' });
    // @ts-expect-error a command the backend does not have
    await invoke('read_docs', { projectRoot: '/p' });
    const last = await invoke('git_last_commit', { projectRoot: '/p' });
    // @ts-expect-error the record may be null
    expect(() => last.date).toThrow();
    expectTypeOf<ResultOf<'git_last_commit'>>().toEqualTypeOf<CommitRecord | null>();
    expectTypeOf<Events['docs:changed']>().toEqualTypeOf<{ projectRoot: string }>();
    // @ts-expect-error an event the backend never sends
    listen('docs:changd', () => {});
  });
});

describe('invoke', () => {
  it('sends the command and its arguments as JSON text', async () => {
    const post = vi.fn(async (_: string) => '{"ok":true,"value":null}');
    fakeIpc(post);
    await invoke('list_docs', { projectRoot: '/p' });
    await invoke('show_current_window');
    expect(post.mock.calls.map(([m]) => JSON.parse(m))).toEqual([
      { cmd: 'list_docs', args: { projectRoot: '/p' } },
      { cmd: 'show_current_window', args: {} },
    ]);
  });

  it.each([
    ['ok with a record', '{"ok":true,"value":{"root":"/p","has_docs":true}}', { root: '/p', has_docs: true }],
    ['ok with null', '{"ok":true,"value":null}', null],
    ['ok with a string', '{"ok":true,"value":"0.9.5"}', '0.9.5'],
  ])('resolves with the value (%s)', async (_, reply, expected) => {
    fakeIpc(async () => reply);
    await expect(invoke('cli_version')).resolves.toEqual(expected);
  });

  it.each([
    ['an error reply', async () => '{"ok":false,"error":"No such file or directory (os error 2)"}', 'No such file or directory (os error 2)'],
    ['an error holding GitError JSON', async () => JSON.stringify({ ok: false, error: '{"kind":"network","files":[],"message":"m"}' }), '{"kind":"network","files":[],"message":"m"}'],
    ['a rejected post', async () => { throw new Error('ipc gone'); }, 'ipc gone'],
  ])('rejects with the error string itself on %s', async (_, post, expected) => {
    fakeIpc(post);
    const error = await invoke('cli_version').catch((e: unknown) => e);
    expect(error).toBe(expected);
  });

  it('rejects on a reply that is not a reply record', async () => {
    fakeIpc(async () => 'not json');
    await expect(invoke('cli_version')).rejects.toEqual(expect.any(String));
    fakeIpc(async () => '[1,2]');
    await expect(invoke('cli_version')).rejects.toMatch(/malformed reply/);
  });

  it('rejects with "backend unavailable" without the native handler', async () => {
    await expect(invoke('validate_project', { path: '/p' })).rejects.toBe('backend unavailable');
    window.webkit = { messageHandlers: {} };
    await expect(invoke('cli_version')).rejects.toBe('backend unavailable');
  });
});

describe('events', () => {
  it('delivers shell-emitted events to listeners of that name until they unlisten', () => {
    const a = vi.fn();
    const b = vi.fn();
    const other = vi.fn();
    const unA = listen('docs:changed', a);
    listen('docs:changed', b);
    listen('recents-changed', other);

    window.__tolvarineEmit?.('docs:changed', { projectRoot: '/p' });
    unA();
    window.__tolvarineEmit?.('docs:changed', { projectRoot: '/q' });
    window.__tolvarineEmit?.('nobody-listens', 1);

    expect(a.mock.calls).toEqual([[{ projectRoot: '/p' }]]);
    expect(b.mock.calls).toEqual([[{ projectRoot: '/p' }], [{ projectRoot: '/q' }]]);
    expect(other).not.toHaveBeenCalled();
  });

  it('keeps dispatching when a listener throws or unlistens during dispatch', () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const seen: string[] = [];
    const unFirst = listen('recents-changed', () => {
      seen.push('first');
      unFirst();
    });
    listen('recents-changed', () => {
      throw new Error('boom');
    });
    listen('recents-changed', () => seen.push('last'));
    window.__tolvarineEmit?.('recents-changed', null);
    window.__tolvarineEmit?.('recents-changed', null);
    expect(seen).toEqual(['first', 'last', 'last']);
  });
});

describe('listenCoalesced', () => {
  const changed = (n: number) => window.__tolvarineEmit?.('docs:changed', { projectRoot: `/p${n}` });

  it('hands a burst over once, in order, after a quiet spell; a steady stream at the latest after maxWait', () => {
    vi.useFakeTimers();
    const batches: string[][] = [];
    const stop = listenCoalesced('docs:changed', (ps) => batches.push(ps.map((p) => p.projectRoot)), {
      quietMs: 50,
      maxWaitMs: 200,
    });
    for (let i = 1; i <= 5; i++) changed(i);
    vi.advanceTimersByTime(49);
    expect(batches).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(batches).toEqual([['/p1', '/p2', '/p3', '/p4', '/p5']]);

    // One every 30 ms never goes quiet: delivered 200 ms after the first, then again.
    for (let i = 0; i < 10; i++) {
      changed(i);
      vi.advanceTimersByTime(30);
    }
    expect(batches.slice(1).map((b) => b.length)).toEqual([7]);
    vi.advanceTimersByTime(50);
    expect(batches.slice(1).map((b) => b.length)).toEqual([7, 3]);
    stop();
    vi.useRealTimers();
  });

  it('drops a burst not yet delivered when unsubscribed', () => {
    vi.useFakeTimers();
    const handler = vi.fn();
    const stop = listenCoalesced('docs:changed', handler);
    changed(1);
    stop();
    vi.advanceTimersByTime(1000);
    changed(2);
    vi.advanceTimersByTime(1000);
    expect(handler).not.toHaveBeenCalled();
    vi.useRealTimers();
  });
});

describe('events sent before the UI subscribed', () => {
  // A fresh copy of the module, started with whatever the shell queued before it loaded.
  async function startBridge(pending?: [string, unknown][]) {
    vi.resetModules();
    if (pending) window.__tolvarinePending = pending;
    return import('./bridge');
  }
  const flush = () => Promise.resolve();

  afterEach(() => {
    vi.useRealTimers();
    delete window.__tolvarinePending;
  });

  it('drains the queue at start and hands each event to the first listener of its name', async () => {
    vi.useFakeTimers();
    const bridge = await startBridge([
      ['deep-link:open-repo', 'repo-42'],
      ['docs:changed', { n: 1 }],
      ['docs:changed', { n: 2 }],
    ]);
    expect(window.__tolvarinePending).toBeUndefined();
    window.__tolvarineEmit?.('docs:changed', { n: 3 });

    vi.advanceTimersByTime(bridge.HOLD_UNHEARD_MS - 1000);
    const repo = vi.fn();
    bridge.listen('deep-link:open-repo', repo);
    expect(repo).not.toHaveBeenCalled(); // not from inside listen()
    await flush();
    expect(repo.mock.calls).toEqual([['repo-42']]);

    const first = vi.fn();
    const second = vi.fn();
    bridge.listen('docs:changed', first);
    bridge.listen('docs:changed', second);
    await flush();
    expect(first.mock.calls).toEqual([[{ n: 1 }], [{ n: 2 }], [{ n: 3 }]]);
    expect(second).not.toHaveBeenCalled();

    window.__tolvarineEmit?.('docs:changed', { n: 4 });
    expect(second.mock.calls).toEqual([[{ n: 4 }]]);
  });

  it('keeps them only for the first seconds after start', async () => {
    vi.useFakeTimers();
    const bridge = await startBridge([['deep-link:open-repo', 'early']]);
    vi.advanceTimersByTime(bridge.HOLD_UNHEARD_MS);
    window.__tolvarineEmit?.('deep-link:open-repo', 'late');
    const repo = vi.fn();
    bridge.listen('deep-link:open-repo', repo);
    await flush();
    expect(repo).not.toHaveBeenCalled();
  });

  it('hands them to a listener that subscribes again after leaving at once, as effects do', async () => {
    const bridge = await startBridge([['deep-link:open-repo', 'r1'], ['deep-link:open-repo', 'r2']]);
    const left = vi.fn();
    bridge.listen('deep-link:open-repo', left)();
    const again = vi.fn();
    bridge.listen('deep-link:open-repo', again);
    await flush();
    expect(left).not.toHaveBeenCalled();
    expect(again.mock.calls).toEqual([['r1'], ['r2']]);

    window.__tolvarineEmit?.('recents-changed', 'kept');
    bridge.listen('recents-changed', left)();
    await flush();
    const later = vi.fn();
    bridge.listen('recents-changed', later);
    await flush();
    expect(left).not.toHaveBeenCalled();
    expect(later.mock.calls).toEqual([['kept']]);
  });

  it('does not keep events of a name that has had listeners', async () => {
    const bridge = await startBridge();
    bridge.listen('cli-install:line', () => {})();
    window.__tolvarineEmit?.('cli-install:line', 'after the dialog closed');
    const next = vi.fn();
    bridge.listen('cli-install:line', next);
    await flush();
    expect(next).not.toHaveBeenCalled();
  });
});

describe('assetUrl', () => {
  it.each([
    ['/home/me/site/.project/docs/_assets/a.png', 'tolvarine-docs://file/home/me/site/.project/docs/_assets/a.png'],
    ['/home/me/my site/#1 ?x=é%.png', 'tolvarine-docs://file/home/me/my%20site/%231%20%3Fx%3D%C3%A9%25.png'],
  ])('%s', (path, url) => {
    expect(assetUrl(path)).toBe(url);
  });
});
