// The flows' decisions that git alone does not show: what is pushed, what the user is
// told, and what is stopped before git. The git commands themselves run against real
// repositories in the end-to-end tests.
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { SyncStatus } from '../../platform/types';
import type { FakeCommands } from '../../test/fakeBackend';
import { installFakeProject } from '../../test/fakeProject';
import { createConflictFlows } from '../conflicts/resolve';
import { createWorkspace } from '../controller';
import { createSyncFlows, type PublishPhase } from './flows';

const ROOT = '/p';
const status = (over: Partial<SyncStatus>): SyncStatus => ({
  branch: 'main', upstream: 'origin/main', ahead: 0, behind: 0, fetched: false, fetch_error: null, ...over,
});
const gitError = (value: object) => () => Promise.reject(JSON.stringify(value));

const stops: (() => void)[] = [];
afterEach(() => {
  stops.splice(0).forEach((stop) => stop());
  delete window.webkit;
});

async function flows(files: Record<string, string>, more: FakeCommands) {
  const { disk, backend } = installFakeProject(files, more, (p) => p);
  const ws = createWorkspace(ROOT);
  stops.push(ws.start());
  for (let i = 0; i < 50 && ws.store.getState().page?.status !== 'ready'; i++) await new Promise((r) => setTimeout(r, 10));
  const notify = vi.fn();
  const conflicts = createConflictFlows(ws, ROOT, notify);
  const sync = createSyncFlows(ws, conflicts, ROOT, notify);
  const toast = () => ws.store.getState().toast;
  const gitCalls = () => backend.calls.map((c) => c.cmd).filter((c) => /^git_(commit|push|pull|stash|add)/.test(c));
  return { ws, disk, backend, sync, notify, toast, gitCalls };
}

describe('publishing', () => {
  it('commits the trimmed message after writing the drafts, pushes, and says what it published', async () => {
    const { ws, disk, sync, toast, gitCalls, backend } = await flows(
      { 'a.md': 'a' },
      { git_commit: () => 'abc1234', git_push: () => 'ok' },
    );
    ws.setDraft('a.md', 'a, edited');
    const phases: PublishPhase[] = [];
    const outcome = await sync.publish({ message: '  Update a.md \n', pending: null, hasFiles: true, upstream: true }, (p) => phases.push(p));
    expect([outcome, phases, disk.get('a.md'), gitCalls()]).toEqual([
      { kind: 'done' }, ['saving', 'committing', 'pushing', 'done'], 'a, edited', ['git_commit', 'git_push'],
    ]);
    expect(backend.callsTo('git_commit')[0]!.message).toBe('Update a.md');
    expect(toast()).toMatchObject({ kind: 'success', message: 'Published abc1234' });
  });

  it.each([
    ['an emptied message', { message: ' ', more: {} }, 'Commit message is empty.', []],
    ['a rejected push keeps the commit for "Pull then publish"', { message: 'm', more: { git_push: gitError({ kind: 'push_rejected' }) } }, null, ['git_commit', 'git_push']],
    ['a push that fails otherwise', { message: 'm', more: { git_push: gitError({ kind: 'network', message: 'Could not resolve host: cloud' }) } }, 'Pushed locally only — cloud is unreachable: Could not resolve host: cloud', ['git_commit', 'git_push']],
  ])('%s', async (_, { message, more }, error, calls) => {
    const { sync, toast, gitCalls } = await flows({ 'a.md': 'a' }, { git_commit: () => 'abc1234', ...more });
    const outcome = await sync.publish({ message, pending: null, hasFiles: true, upstream: true }, () => {});
    expect(gitCalls()).toEqual(calls);
    if (error === null) expect(outcome).toEqual({ kind: 'rejected', commitId: 'abc1234' });
    else expect(toast()).toMatchObject({ kind: 'error', message: error });
  });

  it.each([
    ['earlier commits wait: they are pushed and the toast says "Pushed"', 2, ['git_commit', 'git_push'], 'Pushed'],
    ['nothing waits: nothing is pushed and nothing claimed', 0, ['git_commit'], 'Nothing to do'],
  ])('with nothing left to commit, %s', async (_, ahead, calls, message) => {
    const { sync, toast, gitCalls } = await flows(
      { 'a.md': 'a' },
      {
        git_commit: gitError({ kind: 'other', message: 'no changes to commit' }),
        git_sync_status: () => status({ ahead }),
        git_push: () => 'ok',
      },
    );
    const outcome = await sync.publish({ message: 'm', pending: null, hasFiles: true, upstream: true }, () => {});
    expect([outcome, gitCalls(), toast()?.message]).toEqual([{ kind: 'done' }, calls, message]);
  });

  it('stops before git when a draft cannot be written', async () => {
    const { ws, sync, toast, gitCalls } = await flows({ 'a.md': 'a' }, { write_doc: () => Promise.reject('Permission denied (os error 13)') });
    ws.setDraft('a.md', 'edited');
    expect(await sync.publish({ message: 'm', pending: null, hasFiles: true, upstream: true }, () => {})).toEqual({ kind: 'failed', close: false });
    expect([gitCalls(), toast()?.message]).toEqual([[], 'Publish failed: Save failed for a.md: Permission denied (os error 13)']);
  });

  it('"Pull then publish" hands a conflict over instead of pushing', async () => {
    const { ws, sync, gitCalls } = await flows(
      { 'a.md': 'a' },
      { git_pull: gitError({ kind: 'merge_conflict', files: ['.project/docs/a.md', 'src/x.ts'] }) },
    );
    expect(await sync.pullThenPublish('abc1234', () => {})).toEqual({ kind: 'conflict' });
    expect([gitCalls(), ws.store.getState().conflicts?.files]).toEqual([['git_pull'], ['a.md', 'src/x.ts']]);
  });
});

describe('the pull prompt', () => {
  it('sets files aside, publishes and pulls, pushes, and puts them back', async () => {
    const { ws, sync, toast, gitCalls, backend, notify } = await flows(
      { 'a.md': 'a' },
      {
        git_stash_push: () => true,
        git_status: () => [{ rel_path: 'a.md', code: ' M' }],
        git_commit: () => 'abc1234',
        git_pull: () => 'Fast-forward',
        git_push: () => 'ok',
        git_stash_pop: () => null,
      },
    );
    ws.setDraft('a.md', 'edited');
    expect(await sync.setAside(['src/app.ts'], 'publishAndPull')).toEqual({ kind: 'done' });
    expect(gitCalls()).toEqual(['git_stash_push', 'git_commit', 'git_pull', 'git_push', 'git_stash_pop']);
    expect(backend.callsTo('git_stash_push')[0]).toMatchObject({ paths: ['src/app.ts'], message: 'Docs app: held while syncing' });
    expect(toast()?.message).toBe('Published, pulled, and your outside files are back');
    expect(notify).toHaveBeenCalledWith('Published, pulled, and your outside files are back');
  });

  it('says "Published" only when something went up: nothing to commit and nothing ahead is a pull', async () => {
    const { sync, toast, gitCalls } = await flows(
      { 'a.md': 'a' },
      { git_stash_push: () => true, git_status: () => [], git_pull: () => 'Fast-forward', git_stash_pop: () => null },
    );
    expect(await sync.setAside(['src/app.ts'], 'publishAndPull')).toEqual({ kind: 'done' });
    expect([gitCalls(), toast()?.message]).toEqual([
      ['git_stash_push', 'git_pull', 'git_stash_pop'],
      'Pulled — your outside files are back where you left them',
    ]);
  });

  it('set-aside changes that come back in conflict are handed over as such, not as a failed pop', async () => {
    const { ws, sync, toast } = await flows(
      { 'a.md': 'a' },
      {
        git_stash_push: () => true,
        git_pull: () => 'Fast-forward',
        git_stash_pop: gitError({ kind: 'merge_conflict', files: ['.project/docs/a.md'] }),
      },
    );
    expect(await sync.setAside(['.project/docs/a.md'], 'pull')).toEqual({ kind: 'conflict' });
    expect(ws.store.getState().conflicts).toMatchObject({ files: ['a.md'], origin: 'set-aside' });
    expect(toast()).toBe(null);
  });

  it('a pull that conflicts keeps the set-aside files held until the merge is committed', async () => {
    const { ws, sync, gitCalls } = await flows(
      { 'a.md': 'a' },
      { git_stash_push: () => true, git_pull: gitError({ kind: 'merge_conflict', files: ['.project/docs/a.md'] }) },
    );
    expect(await sync.setAside(['src/app.ts'], 'pull')).toEqual({ kind: 'conflict' });
    expect(gitCalls()).toEqual(['git_stash_push', 'git_pull']);
    expect(ws.store.getState().conflicts).toMatchObject({ origin: 'merge', heldStash: true });
  });

  it('a failed pop says where the files are', async () => {
    const { sync, toast } = await flows(
      { 'a.md': 'a' },
      { git_stash_push: () => true, git_pull: () => 'ok', git_stash_pop: gitError({ kind: 'other', message: 'could not restore untracked files' }) },
    );
    expect(await sync.setAside(['src/app.ts'], 'pull')).toEqual({ kind: 'failed' });
    expect(toast()?.message).toMatch(/^Sync done, but your outside files couldn't be put back automatically/);
  });

  it('files in the way switch the prompt to its choices', async () => {
    const { sync } = await flows({ 'a.md': 'a' }, { git_pull: gitError({ kind: 'working_tree_dirty', files: ['src/app.ts'], message: 'm' }) });
    expect(await sync.pullNow()).toEqual({ kind: 'in-the-way', files: ['src/app.ts'] });
  });
});
