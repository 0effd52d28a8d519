// Conflict resolution's effects: taking over the files a pull left in conflict, marking
// pages resolved, whole-file choices for files outside the docs, concluding, discarding.
import { invoke } from '../../platform/bridge';
import type { Notify } from '../../platform/notifications';
import type { Workspace } from '../controller';
import { countConflictHunks } from '../roundtrip/conflictHunk';
import type { Conflicts } from '../state';
import { DOCS_PREFIX } from './paths';
import { errorText, readGitError } from '../sync/gitError';

export type HeldReturn = 'returned' | 'conflict' | 'failed';

export interface ConflictFlows {
  /** Takes over `files` (paths as git gives them); notifies when it ends a pull the user started from the prompt. */
  handOver(files: readonly string[], origin: Conflicts['origin'], options?: { notify?: boolean; heldStash?: boolean }): void;
  /** A merge left open by an earlier window is taken over at start. */
  resume(): Promise<void>;
  /** Puts back the changes set aside for a pull; a conflict is handed over. */
  returnHeld(): Promise<HeldReturn>;
  /** The banner's button: stages the selected page as it now reads. */
  markResolved(): Promise<void>;
  /** A file that is not a page, taken whole from one side; `path` as the conflicts show it. */
  keepSide(path: string, side: 'mine' | 'cloud'): Promise<void>;
  /** Selects a conflicting page in the rich editor. */
  open(path: string): void;
  /** Drops every local change for the cloud's version; false when it failed. */
  discardAll(): Promise<boolean>;
}

const plural = (n: number) => (n === 1 ? '' : 's');
const MERGE_ID = /^[0-9a-f]{4,}$/;

export function createConflictFlows(workspace: Workspace, projectRoot: string, notify: Notify): ConflictFlows {
  const { store, showToast } = workspace;
  const get = store.getState;

  const handOver: ConflictFlows['handOver'] = (files, origin, options = {}) => {
    store.dispatch({ type: 'conflicts', gitPaths: files, origin, heldStash: options.heldStash ?? false });
    if (options.notify) notify(`${files.length} file${plural(files.length)} need conflict resolution`, true);
    void workspace.refreshGit();
  };

  const refreshAll = () =>
    Promise.all([workspace.treeChanged(), workspace.refreshGit(), workspace.refreshSync(false)]);

  const returnHeld = async (): Promise<HeldReturn> => {
    try {
      await invoke('git_stash_pop', { projectRoot });
      return 'returned';
    } catch (e) {
      const error = readGitError(e);
      if (error.kind === 'merge_conflict' && error.files.length > 0) {
        handOver(error.files, 'set-aside', { notify: true });
        return 'conflict';
      }
      showToast(
        'error',
        "Sync done, but your outside files couldn't be put back automatically. They're saved in a git stash — pop it from the terminal when ready.",
      );
      return 'failed';
    }
  };

  /** Ends the resolution once every file is resolved: the merge commit, or the set-aside's return. */
  const conclude = async (conflicts: Conflicts) => {
    let message: string;
    try {
      if (conflicts.origin === 'set-aside') {
        await invoke('git_conclude_set_aside', { projectRoot });
        message = 'Conflicts resolved — your set-aside changes are back';
      } else {
        const id = await invoke('git_commit_merge', { projectRoot });
        // A hook can stop the commit and still exit cleanly: only git's own word ends the merge.
        const state = await invoke('git_merge_state', { projectRoot });
        if (state.in_progress) throw new Error('git is still merging; the commit did not happen');
        message = MERGE_ID.test(id) ? `Merge committed (${id})` : 'Merge committed';
      }
    } catch (e) {
      showToast('error', `${conflicts.origin === 'set-aside' ? 'Resolve' : 'Merge commit'} failed: ${errorText(e)}`);
      return;
    }
    store.dispatch({ type: 'conflicts-cleared' });
    showToast('success', message);
    notify(message);
    await refreshAll();
    if (conflicts.heldStash) await returnHeld();
  };

  /** After a file joined the resolved set: conclude, or say how far along it is. */
  const resolved = async (path: string, reopen: boolean) => {
    store.dispatch({ type: 'conflict-resolved', path });
    const conflicts = get().conflicts;
    if (!conflicts) return;
    if (conflicts.resolved.size === conflicts.files.length) return conclude(conflicts);
    showToast('success', `${path} resolved (${conflicts.resolved.size}/${conflicts.files.length})`);
    if (reopen) store.dispatch({ type: 'conflicts-dialog', open: true });
  };

  return {
    handOver,
    returnHeld,

    async resume() {
      const state = await invoke('git_merge_state', { projectRoot }).catch(() => null);
      if (!state || state.conflicting_files.length === 0 || get().conflicts) return;
      if (state.in_progress) handOver(state.conflicting_files, 'merge');
      else if (state.set_aside) handOver(state.conflicting_files, 'set-aside');
    },

    async markResolved() {
      const { selected, page, drafts } = get();
      if (selected === null || page?.status !== 'ready' || page.path !== selected) return;
      const text = drafts.get(selected)?.text ?? page.text;
      try {
        // Staging the markers would commit them.
        const left = countConflictHunks(text);
        if (left > 0) throw new Error(`the page still holds ${left} conflict${plural(left)}`);
        await invoke('write_doc', { projectRoot, relPath: selected, content: text });
        await invoke('git_add', { projectRoot, paths: [DOCS_PREFIX + selected] });
      } catch (e) {
        showToast('error', `Resolve failed: ${errorText(e)}`);
        return;
      }
      store.dispatch({ type: 'written', path: selected, text });
      await resolved(selected, true);
    },

    async keepSide(path, side) {
      const gitPath = get().conflicts?.wholeFiles.get(path);
      if (gitPath === undefined) return;
      try {
        await invoke('git_keep_side', { projectRoot, path: gitPath, side });
      } catch (e) {
        showToast('error', `Resolve failed: ${errorText(e)}`);
        return;
      }
      await resolved(path, false);
    },

    open(path) {
      workspace.select(path);
      workspace.setPrefs({ flavour: 'rich' });
      store.dispatch({ type: 'toggle-editing', on: true });
      store.dispatch({ type: 'conflicts-dialog', open: false });
    },

    async discardAll() {
      let target: string;
      try {
        target = await invoke('git_reset_to_remote', { projectRoot });
      } catch (e) {
        showToast('error', `Discard failed: ${errorText(e)}`);
        return false;
      }
      // A half-resolved draft would otherwise write its markers back at the next save.
      store.dispatch({ type: 'conflicts-cleared' });
      workspace.discardDrafts();
      workspace.reread();
      showToast('success', `Reset to ${target}`);
      await refreshAll();
      return true;
    },
  };
}
