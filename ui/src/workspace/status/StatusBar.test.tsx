import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { CommitRecord, SyncStatus } from '../../platform/types';
import { installFakeProject } from '../../test/fakeProject';
import { PREF_KEYS } from '../prefs';
import { Workspace } from '../Workspace';
import { PUBLISH_BLOCKED } from './StatusBar';

const commit = (short_sha: string, message: string): CommitRecord => ({
  sha: short_sha.padEnd(40, '0'),
  short_sha,
  author: 'Ada',
  date: '2026-03-05T12:07:00Z',
  message,
});

function open(sync: Partial<SyncStatus>, more = {}) {
  localStorage.setItem(PREF_KEYS.flavour, 'markdown');
  const status: SyncStatus = { branch: 'main', upstream: 'origin/main', ahead: 0, behind: 0, fetched: true, fetch_error: null, ...sync };
  const log = vi.fn(({ relPath }: Record<string, unknown>) => (relPath ? [commit('b2', 'Page change')] : [commit('a1', 'Project change'), commit('b2', 'Page change')]));
  const { backend } = installFakeProject(
    { 'index.md': '# Home\n' },
    {
      git_status: () => [{ rel_path: 'index.md', code: ' M' }],
      git_last_commit: ({ relPath }) => (relPath ? commit('b2', 'Page change') : commit('a1', 'Project change')),
      git_sync_status: () => status,
      git_log: log,
      ...more,
    },
  );
  render(<Workspace project={{ root: '/p', display_name: 'p', has_docs: true }} onLeave={() => {}} onPageTitle={() => {}} onFirstPaint={() => {}} />);
  return { backend, log };
}

afterEach(() => {
  cleanup();
  delete window.webkit;
  localStorage.clear();
});

describe('the status bar', () => {
  it("shows the page's last commit and status, the branch with its badges, and the histories", async () => {
    const { log } = open({ behind: 3, ahead: 1 });
    // Commits to pull are offered first; the changed page is published before the pull.
    expect((await screen.findByRole('dialog', { name: '3 new changes in the cloud' })).textContent).toContain('Publish & pull');
    fireEvent.click(screen.getByRole('button', { name: 'Later' }));
    const bar = await screen.findByRole('contentinfo', { name: 'Status bar' });
    await waitFor(() => expect(bar.textContent).toContain('b2 Page change · Ada'));
    expect(within(bar).getByRole('img', { name: 'Modified' })).toBeTruthy();
    await waitFor(() => expect(within(bar).getByTitle('3 commit(s) behind — pull needed').textContent).toBe('3'));
    expect(within(bar).getByTitle('1 commit(s) ahead — unpushed').textContent).toBe('1');

    fireEvent.click(within(bar).getByTitle('main ⇄ origin/main'));
    const history = await screen.findByRole('region', { name: 'Commit history' });
    await waitFor(() => expect(history.textContent).toContain('Project change'));
    expect(log).toHaveBeenLastCalledWith({ projectRoot: '/p', relPath: null, limit: 30 });
    fireEvent.click(within(history).getByRole('button', { name: 'This file' }));
    await waitFor(() => expect(log).toHaveBeenLastCalledWith({ projectRoot: '/p', relPath: 'index.md', limit: 30 }));
    fireEvent.keyDown(document.body, { key: 'Escape', code: 'Escape' });
    await waitFor(() => expect(screen.queryByRole('region', { name: 'Commit history' })).toBeNull());
  });

  it.each([
    ['up to date', {}, 'Up to date with origin/main'],
    ['a failed fetch', { fetch_error: 'Could not resolve host: cloud' }, 'Sync failed: Could not resolve host: cloud'],
  ])('the sync button reports %s', async (_, sync, message) => {
    const { backend } = open(sync);
    const button = await screen.findByRole('button', { name: 'Sync with remote' });
    await act(async () => void fireEvent.click(button));
    expect(await screen.findByText(message)).toBeTruthy();
    expect(backend.callsTo('git_sync_status').some((a) => a.fetch === true)).toBe(true);
    if ('fetch_error' in sync) await waitFor(() => expect(button.title).toBe('Last sync failed: Could not resolve host: cloud'));
  });

  it('offers "Push 2" without changed files, and the dialog pushes', async () => {
    open({ ahead: 2 }, { git_status: () => [] });
    const push = await screen.findByRole('button', { name: 'Push 2' });
    expect(push.title).toBe('Push 2 commits to cloud');
    fireEvent.click(push);
    const dialog = await screen.findByRole('dialog', { name: 'Push 2 commits to cloud' });
    expect(dialog.textContent).toContain('2 previously committed changes are waiting to push to the cloud.');
    expect(within(dialog).getByRole('button', { name: 'Push' })).toBeTruthy();
  });

  it('keeps publishing closed while files are in conflict, and says why', async () => {
    open({}, {
      git_merge_state: () => ({ in_progress: true, conflicting_files: ['.project/docs/index.md'], set_aside: false }),
    });
    const publish = await screen.findByRole('button', { name: 'Publish 1' });
    await waitFor(() => expect((publish as HTMLButtonElement).disabled).toBe(true));
    expect(publish.title).toBe(PUBLISH_BLOCKED);
  });
});
