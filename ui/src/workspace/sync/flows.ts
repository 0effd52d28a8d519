// Publishing and pulling: the git commands each button runs, in order, and what the
// user is told. Conflicts a pull leaves are handed to conflict resolution.
import { invoke } from '../../platform/bridge';
import type { Notify } from '../../platform/notifications';
import type { ConflictFlows } from '../conflicts/resolve';
import type { Workspace } from '../controller';
import { commitMessage } from './commitMessage';
import { describe, errorText, explain, readGitError, type GitError } from './gitError';

export type PublishPhase = 'idle' | 'saving' | 'committing' | 'pulling' | 'pushing' | 'done';

export type PublishOutcome =
  | { kind: 'done' }
  /** The cloud moved on: the commit (if one was made) waits for "Pull then publish". */
  | { kind: 'rejected'; commitId: string | null }
  | { kind: 'failed'; close: boolean }
  | { kind: 'conflict' };

export type PullIntent = 'pull' | 'publishAndPull';

export type PullOutcome =
  | { kind: 'done' }
  /** Files outside the docs (or not yet published) that keep git from pulling. */
  | { kind: 'in-the-way'; files: string[] }
  | { kind: 'conflict' }
  | { kind: 'failed' };

export const HELD_MESSAGE = 'Docs app: held while syncing';

const NOTHING_TO_COMMIT = 'no changes to commit';


export interface SyncFlows {
  publish(input: { message: string; pending: { commitId: string | null } | null; hasFiles: boolean; upstream: boolean }, phase: (p: PublishPhase) => void): Promise<PublishOutcome>;
  pullThenPublish(commitId: string | null, phase: (p: PublishPhase) => void): Promise<PublishOutcome>;
  pullNow(): Promise<PullOutcome>;
  publishAndPull(): Promise<PullOutcome>;
  setAside(files: readonly string[], intent: PullIntent): Promise<PullOutcome>;
  include(files: readonly string[]): Promise<PullOutcome>;
}

export function createSyncFlows(workspace: Workspace, conflicts: ConflictFlows, projectRoot: string, notify: Notify): SyncFlows {
  const root = { projectRoot };
  const toast = workspace.showToast;

  const refreshed = (fetch: boolean) =>
    Promise.all([workspace.refreshGit(), workspace.refreshSync(fetch), workspace.treeChanged()]);

  /** Commits the docs changes git reports with the generated message; whether it committed. */
  const commitChanges = async (): Promise<boolean> => {
    const changed = await invoke('git_status', root);
    if (changed.length === 0) return false;
    await invoke('git_commit', { projectRoot, message: commitMessage(changed) });
    return true;
  };

  /** Pushes when a commit was made or earlier commits wait; whether anything went up. */
  const pushIfAny = async (committed: boolean): Promise<boolean> => {
    if (!committed) {
      const sync = await invoke('git_sync_status', { projectRoot, fetch: false });
      if (!sync.upstream || sync.ahead === 0) return false;
    }
    await invoke('git_push', root);
    return true;
  };

  const pullSucceeded = async (message: string): Promise<PullOutcome> => {
    toast('success', message);
    notify(message);
    await refreshed(false);
    return { kind: 'done' };
  };

  /** A pull prompt's failure: files in the way, a conflict to resolve, or a toast. */
  const pullFailed = (error: GitError, allowInTheWay: boolean): PullOutcome => {
    if (error.kind === 'working_tree_dirty' && error.files.length > 0 && allowInTheWay) {
      return { kind: 'in-the-way', files: error.files };
    }
    if (error.kind === 'merge_conflict') {
      conflicts.handOver(error.files, 'merge', { notify: true });
      return { kind: 'conflict' };
    }
    toast('error', describe(error));
    return { kind: 'failed' };
  };

  /** Runs `steps` after the drafts are on disk; a draft that cannot be written stops it before git. */
  const afterPersisting = async <T>(steps: () => Promise<T>): Promise<T> => {
    await workspace.persistDrafts();
    return steps();
  };

  const publishedToast = (commitId: string | null, upstream: boolean) =>
    commitId !== null
      ? upstream
        ? `Published ${commitId}`
        : `Committed ${commitId} locally (no upstream to push)`
      : upstream
        ? 'Pushed'
        : 'Nothing to do';

  const push = async (commitId: string | null, phase: (p: PublishPhase) => void, closeOnFailure: boolean): Promise<PublishOutcome> => {
    phase('pushing');
    try {
      await invoke('git_push', root);
    } catch (e) {
      // The commit stays: the bar offers to push it rather than the files it took.
      void workspace.refreshGit();
      void workspace.refreshSync(false);
      const error = readGitError(e);
      if (error.kind === 'push_rejected' && closeOnFailure) return { kind: 'rejected', commitId };
      const { headline, body } = explain(error);
      toast('error', commitId !== null ? `Pushed locally only — ${headline.toLowerCase()}: ${body}` : `${headline}: ${body}`);
      return { kind: 'failed', close: closeOnFailure };
    }
    return done(publishedToast(commitId, true), phase);
  };

  const done = async (message: string, phase: (p: PublishPhase) => void): Promise<PublishOutcome> => {
    phase('done');
    toast('success', message);
    await Promise.all([workspace.refreshGit(), workspace.refreshSync(true)]);
    return { kind: 'done' };
  };

  return {
    async publish({ message, pending, hasFiles, upstream }, phase) {
      let commitId = pending ? pending.commitId : null;
      let committed = pending !== null;
      try {
        if (!pending && hasFiles) {
          phase('saving');
          await workspace.persistDrafts();
          if (message.trim() === '') {
            toast('error', 'Commit message is empty.');
            return { kind: 'failed', close: false };
          }
          phase('committing');
          try {
            commitId = await invoke('git_commit', { projectRoot, message: message.trim() });
            committed = true;
          } catch (e) {
            const error = readGitError(e);
            // The changes went away meanwhile (set aside, reverted): earlier commits may still wait.
            if (!(error.kind === 'other' && error.message === NOTHING_TO_COMMIT)) {
              toast('error', describe(error));
              return { kind: 'failed', close: false };
            }
          }
        }
        if (!upstream) return done(publishedToast(commitId, false), phase);
        if (!committed) {
          const sync = await invoke('git_sync_status', { projectRoot, fetch: false });
          if (sync.ahead === 0) return done(publishedToast(null, false), phase);
        }
        return push(commitId, phase, true);
      } catch (e) {
        toast('error', `Publish failed: ${errorText(e)}`);
        return { kind: 'failed', close: false };
      }
    },

    async pullThenPublish(commitId, phase) {
      phase('pulling');
      try {
        await invoke('git_pull', root);
      } catch (e) {
        const error = readGitError(e);
        if (error.kind === 'merge_conflict') {
          conflicts.handOver(error.files, 'merge');
          return { kind: 'conflict' };
        }
        const { headline, body } = explain(error);
        toast('error', `Pulled to retry publish: ${headline.toLowerCase()} — ${body}`);
        return { kind: 'failed', close: false };
      }
      return push(commitId, phase, false);
    },

    async pullNow() {
      try {
        return await pullSucceeded(await invoke('git_pull', root));
      } catch (e) {
        return pullFailed(readGitError(e), true);
      }
    },

    async publishAndPull() {
      try {
        const pushed = await afterPersisting(async () => {
          const committed = await commitChanges();
          await invoke('git_pull', root);
          return pushIfAny(committed);
        });
        return await pullSucceeded(pushed ? 'Published and pulled' : 'Pulled');
      } catch (e) {
        return pullFailed(readGitError(e), true);
      }
    },

    async setAside(files, intent) {
      try {
        await workspace.persistDrafts();
      } catch (e) {
        return pullFailed(readGitError(e), false);
      }
      let held: boolean;
      try {
        held = await invoke('git_stash_push', { projectRoot, paths: [...files], message: HELD_MESSAGE });
      } catch (e) {
        return pullFailed(readGitError(e), false);
      }
      let pushed = false;
      let failure: GitError | null = null;
      try {
        const committed = intent === 'publishAndPull' && (await commitChanges());
        await invoke('git_pull', root);
        if (intent === 'publishAndPull') pushed = await pushIfAny(committed);
      } catch (e) {
        failure = readGitError(e);
      }
      if (failure?.kind === 'merge_conflict' && held) {
        // Files cannot come back into a merge that is still open: they return once it is committed.
        conflicts.handOver(failure.files, 'merge', { notify: true, heldStash: true });
        return { kind: 'conflict' };
      }
      if (held) {
        const back = await conflicts.returnHeld();
        if (back !== 'returned') return back === 'conflict' ? { kind: 'conflict' } : { kind: 'failed' };
      }
      if (failure) return pullFailed(failure, false);
      return pullSucceeded(
        pushed ? 'Published, pulled, and your outside files are back' : 'Pulled — your outside files are back where you left them',
      );
    },

    async include(files) {
      try {
        await afterPersisting(async () => {
          await invoke('git_add', { projectRoot, paths: [...files] });
          const changed = await invoke('git_status', root);
          const n = files.length;
          const inclusion = n === 1 ? `include ${files[0]}` : `include ${n} outside files`;
          const message = changed.length > 0 ? `${commitMessage(changed)} (+ ${inclusion})` : inclusion.charAt(0).toUpperCase() + inclusion.slice(1);
          await invoke('git_commit', { projectRoot, message });
          await invoke('git_pull', root);
          await invoke('git_push', root);
        });
        return await pullSucceeded('Included and published');
      } catch (e) {
        return pullFailed(readGitError(e), false);
      }
    },
  };
}
