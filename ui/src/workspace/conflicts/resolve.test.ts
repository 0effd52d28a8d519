import { afterEach, describe, expect, it, vi } from 'vitest';
import type { MergeState } from '../../platform/types';
import type { FakeCommands } from '../../test/fakeBackend';
import { installFakeProject } from '../../test/fakeProject';
import { createWorkspace } from '../controller';
import { currentText } from '../state';
import { createConflictFlows } from './resolve';

const ROOT = '/p';
const HUNK = '<<<<<<< HEAD\nmine\n=======\ncloud\n>>>>>>> theirs\n';
const stops: (() => void)[] = [];
afterEach(() => {
  stops.splice(0).forEach((stop) => stop());
  delete window.webkit;
});

const until = async (ok: () => boolean) => {
  for (let i = 0; i < 100 && !ok(); i++) await new Promise((r) => setTimeout(r, 10));
  expect(ok()).toBe(true);
};

/** A workspace in a merge of `gitPaths`, with the first page read. */
async function merging(files: Record<string, string>, gitPaths: string[], more: FakeCommands = {}) {
  let merge: MergeState = { in_progress: true, conflicting_files: gitPaths, set_aside: false };
  const { disk, backend } = installFakeProject(files, {
    git_merge_state: () => merge,
    git_add: () => null,
    git_commit_merge: () => {
      merge = { in_progress: false, conflicting_files: [], set_aside: false };
      return 'f00d123';
    },
    ...more,
  }, (p) => p);
  const ws = createWorkspace(ROOT);
  stops.push(ws.start());
  await until(() => ws.store.getState().page?.status === 'ready');
  const notify = vi.fn();
  const flows = createConflictFlows(ws, ROOT, notify);
  await flows.resume();
  return { ws, disk, backend, flows, notify, toast: () => ws.store.getState().toast };
}

describe('resolving a merge', () => {
  it('is taken up at start, page by page, and the last page commits the merge', async () => {
    const { ws, disk, backend, flows, notify, toast } = await merging(
      { 'a.md': HUNK, 'b.md': HUNK },
      ['.project/docs/a.md', '.project/docs/b.md'],
    );
    expect(ws.store.getState().conflicts).toMatchObject({ files: ['a.md', 'b.md'], dialogOpen: true });

    flows.open('a.md');
    expect(ws.store.getState()).toMatchObject({ selected: 'a.md', editing: true, prefs: { flavour: 'rich' } });
    ws.setDraft('a.md', 'mine\n');
    await flows.markResolved();
    expect([disk.get('a.md'), ws.store.getState().drafts.size, toast()?.message]).toEqual(['mine\n', 0, 'a.md resolved (1/2)']);
    expect(backend.callsTo('git_add')).toEqual([{ projectRoot: ROOT, paths: ['.project/docs/a.md'] }]);
    expect(ws.store.getState().conflicts?.dialogOpen).toBe(true);

    flows.open('b.md');
    await until(() => currentText(ws.store.getState()) === HUNK);
    ws.setDraft('b.md', 'cloud\n');
    await flows.markResolved();
    expect([ws.store.getState().conflicts, toast()?.message]).toEqual([null, 'Merge committed (f00d123)']);
    expect(notify).toHaveBeenCalledWith('Merge committed (f00d123)');
  });

  it.each([
    ['left in the rich editor as a block', HUNK],
    ['edited by hand in the source editor, markers kept', `intro\n\n${HUNK}`],
    ['hidden inside a code block', '```\n' + HUNK + '```\n'],
  ])('never stages a page whose text still holds a conflict: %s', async (_, text) => {
    const { ws, disk, backend, flows, toast } = await merging({ 'a.md': HUNK }, ['.project/docs/a.md']);
    ws.setDraft('a.md', text + 'more\n');
    await flows.markResolved();
    expect([backend.callsTo('git_add'), disk.get('a.md'), toast()?.message]).toEqual([[], HUNK, 'Resolve failed: the page still holds 1 conflict']);
    expect(ws.store.getState().conflicts?.resolved.size).toBe(0);
  });

  it('says "Merge committed" only once git has ended the merge', async () => {
    const { ws, toast } = await merging({ 'a.md': HUNK }, ['.project/docs/a.md'], {
      // A hook stopped the commit: git reports success with nothing done.
      git_commit_merge: () => 'nothing to commit',
    });
    const flows = createConflictFlows(ws, ROOT, vi.fn());
    ws.setDraft('a.md', 'mine\n');
    await flows.markResolved();
    expect(toast()).toMatchObject({ kind: 'error', message: 'Merge commit failed: git is still merging; the commit did not happen' });
    expect(ws.store.getState().conflicts?.resolved.has('a.md')).toBe(true);
  });

  it('takes a file outside the docs whole from one side, by the path git gave', async () => {
    const { backend, flows, toast, ws } = await merging({ 'a.md': HUNK }, ['.project/docs/a.md', 'src/app.ts'], { git_keep_side: () => null });
    await flows.keepSide('src/app.ts', 'cloud');
    expect(backend.callsTo('git_keep_side')).toEqual([{ projectRoot: ROOT, path: 'src/app.ts', side: 'cloud' }]);
    expect([toast()?.message, [...ws.store.getState().conflicts!.resolved]]).toEqual(['src/app.ts resolved (1/2)', ['src/app.ts']]);
  });

  it('"Discard all and use cloud" drops the drafts too, so no half-resolved text is saved later', async () => {
    const { ws, disk, flows, toast } = await merging({ 'a.md': HUNK }, ['.project/docs/a.md'], {
      git_reset_to_remote: () => {
        disk.set('a.md', 'cloud\n');
        return 'origin/main';
      },
    });
    ws.setDraft('a.md', `${HUNK}half done\n`);
    expect(await flows.discardAll()).toBe(true);
    await until(() => currentText(ws.store.getState()) === 'cloud\n');
    expect([ws.store.getState().drafts.size, ws.store.getState().conflicts, toast()?.message]).toEqual([0, null, 'Reset to origin/main']);
  });

  it('set-aside changes resolved are concluded without a merge commit', async () => {
    const { backend, flows, ws, toast } = await merging({ 'a.md': HUNK }, ['.project/docs/a.md'], {
      git_merge_state: () => ({ in_progress: false, conflicting_files: ['.project/docs/a.md'], set_aside: true }),
      git_conclude_set_aside: () => null,
    });
    expect(ws.store.getState().conflicts?.origin).toBe('set-aside');
    ws.setDraft('a.md', 'mine\n');
    await flows.markResolved();
    expect([backend.callsTo('git_commit_merge'), backend.callsTo('git_conclude_set_aside').length]).toEqual([[], 1]);
    expect(toast()?.message).toBe('Conflicts resolved — your set-aside changes are back');
  });
});
