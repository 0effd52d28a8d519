import { afterEach, describe, expect, it, vi } from 'vitest';
import type { FakeCommands } from '../test/fakeBackend';
import { installFakeProject } from '../test/fakeProject';
import { CHANGES_QUIET_MS, createWorkspace } from './controller';
import { currentText } from './state';

const ROOT = '/p';
/** A docs folder in memory, and a started workspace on it. */
function project(files: Record<string, string>, more: FakeCommands = {}) {
  const { disk, backend } = installFakeProject(files, more, (p) => p);
  const ws = createWorkspace(ROOT);
  const stop = ws.start();
  stops.push(stop);
  return { ws, disk, backend };
}

const stops: (() => void)[] = [];
afterEach(() => {
  stops.splice(0).forEach((stop) => stop());
  delete window.webkit;
});

const settle = () => new Promise((r) => setTimeout(r, 20));
const until = async (ok: () => boolean) => {
  for (let i = 0; i < 100 && !ok(); i++) await settle();
  expect(ok()).toBe(true);
};
const emit = (event: string, payload: unknown) => window.__tolvarineEmit?.(event, payload);

describe('opening a project', () => {
  it('lists the tree, watches it, and reads index.md', async () => {
    const { ws, backend } = project({ '01-a.md': 'a', 'index.md': '# Home' });
    await until(() => currentText(ws.store.getState()) === '# Home');
    expect(backend.callsTo('watch_project')).toEqual([{ projectRoot: ROOT }]);
    expect(ws.store.getState().selected).toBe('index.md');
  });
});

describe('a burst of "docs:changed"', () => {
  it('reloads the tree and re-reads the page once, and leaves a page with a draft as typed', async () => {
    const { ws, disk, backend } = project({ 'index.md': 'v1' });
    await until(() => currentText(ws.store.getState()) === 'v1');
    const lists = backend.callsTo('list_docs').length;
    disk.set('index.md', 'v2 from outside');
    for (let i = 0; i < 5; i++) emit('docs:changed', { projectRoot: ROOT });
    await new Promise((r) => setTimeout(r, CHANGES_QUIET_MS + 50));
    await until(() => currentText(ws.store.getState()) === 'v2 from outside');
    expect(backend.callsTo('list_docs').length - lists).toBe(1);

    ws.setDraft('index.md', 'mine');
    disk.set('index.md', 'v3 from outside');
    emit('docs:changed', { projectRoot: ROOT });
    await new Promise((r) => setTimeout(r, CHANGES_QUIET_MS + 50));
    expect(currentText(ws.store.getState())).toBe('mine');
  });
});

describe('saving', () => {
  it('writes the draft, or asks first when the file changed on disk since it was read', async () => {
    const { ws, disk } = project({ 'index.md': 'v1' });
    await until(() => currentText(ws.store.getState()) === 'v1');
    ws.setDraft('index.md', 'v2');
    expect(await ws.save()).toBe('saved');
    expect([disk.get('index.md'), ws.store.getState().drafts.size, ws.store.getState().toast?.message]).toEqual([
      'v2', 0, 'Saved index.md',
    ]);

    ws.setDraft('index.md', 'v3');
    disk.set('index.md', 'someone else');
    expect(await ws.save()).toBe('outside-change');
    expect([disk.get('index.md'), ws.store.getState().outsideChange]).toEqual(['someone else', 'index.md']);
    await ws.resolveOutsideChange('reload');
    await until(() => currentText(ws.store.getState()) === 'someone else');
    expect(ws.store.getState().drafts.size).toBe(0);

    ws.setDraft('index.md', 'v4');
    disk.set('index.md', 'again');
    await ws.save();
    await ws.resolveOutsideChange('overwrite');
    expect([disk.get('index.md'), ws.store.getState().drafts.size]).toEqual(['v4', 0]);
  });

  it('persists drafts in order and stops at the first failure, keeping them all', async () => {
    const { ws, disk } = project({ 'index.md': 'i', '01-a.md': 'a', '02-b.md': 'b' }, {
      write_doc: ({ relPath, content }) => {
        if (relPath === '01-a.md') throw 'Permission denied (os error 13)';
        disk.set(String(relPath), String(content));
      },
    });
    for (const [path, text] of [['index.md', 'i2'], ['01-a.md', 'a2'], ['02-b.md', 'b2']]) {
      ws.select(path!);
      await until(() => ws.store.getState().page?.status === 'ready');
      ws.setDraft(path!, text!);
    }
    expect(await ws.persistAll()).toBe(false);
    expect(ws.store.getState().toast?.message).toBe('Save failed for 01-a.md: Permission denied (os error 13)');
    expect([...ws.store.getState().drafts.keys()]).toEqual(['01-a.md', '02-b.md']);
    expect(disk.get('02-b.md')).toBe('b');
  });
});

describe('images uploading while the page is saved or left', () => {
  const image = () => new File(['png'], 'shot.png', { type: 'image/png' });

  it('a save waits for the upload and writes the stored path, never the temporary address', async () => {
    let store!: (path: string) => void;
    const { ws, disk } = project({ 'guide/a.md': 'text' }, { write_asset: () => new Promise((r) => (store = r)) });
    await until(() => ws.store.getState().page?.status === 'ready');
    const temp = ws.uploads.start('guide/a.md', image());
    ws.setDraft('guide/a.md', `text ![shot](${temp})`);
    const saving = ws.save();
    await settle();
    expect(disk.get('guide/a.md')).toBe('text');
    store('_assets/shot.png');
    expect(await saving).toBe('saved');
    expect(disk.get('guide/a.md')).toBe('text ![shot](../_assets/shot.png)');
  });

  it('an upload that ends after the user left the page mends that page\'s draft; a failed one takes the image out', async () => {
    const answers: ((ok: boolean) => void)[] = [];
    const { ws } = project(
      { 'a.md': 'A', 'b.md': 'B' },
      {
        write_asset: ({ filename }) =>
          new Promise((resolve, reject) => answers.push((ok) => (ok ? resolve(`_assets/${String(filename)}`) : reject('disk full')))),
      },
    );
    ws.select('a.md');
    await until(() => ws.store.getState().page?.status === 'ready');
    const kept = ws.uploads.start('a.md', image());
    const lost = ws.uploads.start('a.md', image());
    ws.setDraft('a.md', `A ![one](${kept}) ![two](${lost})`);
    ws.select('b.md');
    await until(() => ws.store.getState().page?.path === 'b.md' && ws.store.getState().page?.status === 'ready');
    answers[0]!(true);
    answers[1]!(false);
    await ws.uploads.settled('a.md');
    expect(ws.store.getState().drafts.get('a.md')?.text).toBe('A ![one](_assets/shot.png) ');
    expect(ws.store.getState().toast?.message).toBe('Image upload failed: disk full');
  });
});

describe('page operations', () => {
  it('a move keeps every draft with its page and shows a failure', async () => {
    const { ws, disk } = project({ 'index.md': 'i', '01-a.md': 'a', '02-b.md': 'b' }, {
      move_doc: () => {
        disk.delete('02-b.md');
        disk.delete('01-a.md');
        disk.set('01-b.md', 'b');
        disk.set('02-a.md', 'a');
        return '01-b.md';
      },
    });
    ws.select('01-a.md');
    await until(() => ws.store.getState().page?.status === 'ready');
    ws.setDraft('01-a.md', 'a draft');
    await ws.move('02-b.md', '', 0);
    expect(Object.fromEntries([...ws.store.getState().drafts].map(([p, d]) => [p, d.text]))).toEqual({ '02-a.md': 'a draft' });
    expect(ws.store.getState().selected).toBe('01-b.md');

    const failing = project({ 'index.md': 'i' }, { move_doc: () => Promise.reject('destination exists') });
    const logged = vi.spyOn(console, 'error').mockImplementation(() => {});
    await failing.ws.move('index.md', 'x', 0);
    expect(failing.ws.store.getState().toast).toMatchObject({ kind: 'error', message: 'Move failed: destination exists' });
    expect(logged).toHaveBeenCalledWith('[move_doc]', 'destination exists');
  });
});
