import { describe, expect, it } from 'vitest';
import { commitMessage } from './commitMessage';
import type { SyncStatus } from '../../platform/types';
import { describe as describeError, explain, readGitError } from './gitError';
import { commitDate, syncToast } from './syncResult';

describe('reading a git error', () => {
  it.each([
    ['a JSON object with a kind', '{"kind":"merge_conflict","files":["a.md","b.md"]}', { kind: 'merge_conflict', files: ['a.md', 'b.md'] }],
    ['files that are not all strings', '{"kind":"working_tree_dirty","files":["x.py",3,null,"y.py"],"message":"m"}', { kind: 'working_tree_dirty', files: ['x.py', 'y.py'], message: 'm' }],
    ['files that are not a list', '{"kind":"diverged","files":"a.md"}', { kind: 'diverged', files: [] }],
    ['a kind that is not a string', '{"kind":7,"message":"x"}', { kind: 'other', files: [], message: '{"kind":7,"message":"x"}' }],
    ['a JSON array', '["merge_conflict"]', { kind: 'other', files: [], message: '["merge_conflict"]' }],
    ['plain text', 'fatal: not a git repository', { kind: 'other', files: [], message: 'fatal: not a git repository' }],
    ['an error object', new Error('{"kind":"network","message":"Could not resolve host"}'), { kind: 'network', files: [], message: 'Could not resolve host' }],
  ])('%s', (_, error, expected) => {
    expect(readGitError(error)).toEqual(expected);
  });
});

describe('what each kind of failure says', () => {
  const files = (n: number) => Array.from({ length: n }, (_, i) => `f${i + 1}.py`);
  it.each([
    [{ kind: 'diverged', files: [] }, "Both you and the cloud have new changes: We'll merge them automatically. If anything overlaps you'll get a chance to pick."],
    [{ kind: 'working_tree_dirty', files: files(2) }, 'You have unsaved local changes: Publish your changes first — files in the way: f1.py, f2.py'],
    [{ kind: 'working_tree_dirty', files: files(5) }, 'You have unsaved local changes: Publish your changes first — files in the way: f1.py, f2.py, f3.py (+2 more)'],
    [{ kind: 'working_tree_dirty', files: [] }, 'You have unsaved local changes: Publish your changes first, then try again.'],
    [{ kind: 'merge_conflict', files: ['a.md'] }, '1 file has conflicting changes: Open them to resolve — pick which version to keep, or merge by hand.'],
    [{ kind: 'merge_conflict', files: [] }, '0 files have conflicting changes: Open them to resolve — pick which version to keep, or merge by hand.'],
    [{ kind: 'push_rejected', files: [] }, "Cloud has new changes you don't have yet: Pull the cloud changes first, then publish yours."],
    [{ kind: 'push_refused', files: [], message: 'protected branch hook declined' }, 'The cloud refused the push: protected branch hook declined'],
    [{ kind: 'no_upstream', files: [] }, "No cloud branch configured: This branch isn't tracking a remote — commits will stay local."],
    [{ kind: 'network', files: [], message: 'Could not resolve host: cloud' }, 'Cloud is unreachable: Could not resolve host: cloud'],
    [{ kind: 'network', files: [] }, 'Cloud is unreachable: Check your connection or try again in a moment.'],
    [{ kind: 'other', files: [] }, 'Git error: Something went wrong with git.'],
    [{ kind: 'something_new', files: [], message: 'boom' }, 'Git error: boom'],
  ])('%j', (error, text) => {
    expect(describeError(error)).toBe(text);
    expect(text.startsWith(`${explain(error).headline}: `)).toBe(true);
  });
});

describe('the generated commit message', () => {
  const f = (rel_path: string, code: string) => ({ rel_path, code });
  it.each([
    ['no files', [], ''],
    ['one modified', [f('a.md', ' M')], 'Update a.md'],
    ['one untracked', [f('new.md', '??')], 'Add new.md'],
    ['one deleted', [f('old.md', ' D')], 'Remove old.md'],
    ['one group', [f('a.md', 'A '), f('b.md', '??')], 'Add 2 docs: a.md, b.md'],
    ['the example', [f('a.md', ' M'), f('b.md', 'M '), f('c.md', '??')], 'Update 2, add 1 docs: a.md, b.md, c.md'],
    ['mixed, in update-add-remove order', [f('x.md', ' D'), f('y.md', '??'), f('z.md', 'R ')], 'Update 1, add 1, remove 1 docs: x.md, y.md, z.md'],
    ['more than three paths', [f('1.md', ' M'), f('2.md', ' M'), f('3.md', ' M'), f('4.md', ' M'), f('5.md', ' M')], 'Update 5 docs: 1.md, 2.md, 3.md (+2 more)'],
  ])('%s', (_, changed, message) => {
    expect(commitMessage(changed)).toBe(message);
  });
});

describe('the sync button\'s report', () => {
  const status = (over: Partial<SyncStatus>): SyncStatus => ({
    branch: 'main', upstream: 'origin/main', ahead: 0, behind: 0, fetched: true, fetch_error: null, ...over,
  });
  it.each([
    ['git could not run', null, 'error', 'Sync failed: could not run git'],
    ['the fetch failed', status({ fetch_error: 'Could not resolve host' }), 'error', 'Sync failed: Could not resolve host'],
    ['no upstream', status({ upstream: null }), 'info', 'Branch "main" has no upstream configured'],
    ['up to date', status({}), 'success', 'Up to date with origin/main'],
    ['one to pull', status({ behind: 1 }), 'info', '1 new commit to pull'],
    ['both ways', status({ behind: 3, ahead: 2 }), 'info', '3 new commits to pull · 2 unpushed'],
    ['only ahead', status({ ahead: 1 }), 'info', '1 unpushed'],
  ])('%s', (_, result, kind, message) => {
    expect(syncToast(result)).toEqual({ kind, message });
  });

  it('shows a commit date in the locale, and nothing for an invalid one', () => {
    expect(commitDate('2026-03-05T12:07:00Z', 'en-US')).toMatch(/^Mar [456], \d{1,2}:\d{2}\s?(AM|PM)$/);
    expect(commitDate('not a date')).toBe('');
  });
});
