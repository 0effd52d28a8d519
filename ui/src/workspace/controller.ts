// The workspace's effects: the commands it sends and what their answers do to
// its state. One controller per open project; views call it and read the store.
import { invoke, listenCoalesced } from '../platform/bridge';
import type { DocEntry, SyncStatus } from '../platform/types';
import { createRequests } from '../ui/requests';
import { createStore, type Store } from '../ui/store';
import { toast, type ToastKind } from '../ui/Toast';
import { uploadImage } from './assets';
import { pageAndSubpages, pathsAfterMove } from './drafts';
import { readPrefs, writePrefs, type Prefs } from './prefs';
import { initialState, transition, type WorkspaceAction, type WorkspaceState } from './state';
import { createUploads, OBJECT_URL, withoutImage, withStoredImage, type Uploads } from './uploads';

export const SYNC_FIRST_MS = 50;
export const FETCH_FIRST_MS = 400;
export const FETCH_PERIOD_MS = 15 * 60 * 1000;
/** "docs:changed" comes in bursts (one save emits several, a move hundreds): one reload per burst. */
export const CHANGES_QUIET_MS = 100;
export const CHANGES_MAX_WAIT_MS = 500;

const errorText = (e: unknown) => (typeof e === 'string' ? e : e instanceof Error ? e.message : String(e));
const ignore = () => {};

class OutsideChange extends Error {
  constructor(path: string) {
    super(`${path} changed on disk since it was opened`);
  }
}

/** How a save ended; "outside-change" leaves the decision to the user (`outsideChange` in the state). */
export type SaveResult = 'saved' | 'nothing' | 'failed' | 'outside-change';

export interface Workspace {
  readonly store: Store<WorkspaceState, WorkspaceAction>;
  /** The opening routine; returns what ends it (timers, subscription, watcher). */
  start(): () => void;
  select(path: string | null): void;
  /** An editor's full new text of the selected page. */
  setDraft(path: string, text: string): void;
  save(): Promise<SaveResult>;
  /** Writes every draft in order; false at the first that fails or that changed on disk meanwhile. */
  persistAll(): Promise<boolean>;
  /** As `persistAll`, but rejects with what stopped it, for flows that must not go on without the drafts on disk. */
  persistDrafts(): Promise<void>;
  /** Reads the selected page again. */
  reread(): void;
  /** The user's answer to a page changed on disk under its draft. */
  resolveOutsideChange(choice: 'overwrite' | 'reload' | 'cancel'): Promise<void>;
  discardDrafts(paths?: readonly string[]): void;
  /** After a create: reload, then select the new page. */
  treeChanged(select?: string): Promise<void>;
  move(srcRel: string, destParentRel: string, destPosition: number): Promise<void>;
  /** Deletes a page and its sub-pages; their drafts go with them. Rejects with the backend's text. */
  remove(relPath: string): Promise<void>;
  refreshGit(): Promise<void>;
  /** The new sync status, or null when git could not say. */
  refreshSync(fetch: boolean): Promise<SyncStatus | null>;
  setPrefs(prefs: Partial<Prefs>): void;
  showToast(kind: ToastKind, message: string, durationMs?: number): void;
  /** Images pasted or dropped into pages, uploading. */
  readonly uploads: Uploads;
}

export function createWorkspace(projectRoot: string): Workspace {
  const store = createStore(initialState(readPrefs()), transition);
  const get = store.getState;
  const reads = createRequests();
  const lifetime = createRequests();
  const gitAnswers = createRequests();

  const showToast = (kind: ToastKind, message: string, durationMs?: number) =>
    store.dispatch({ type: 'toast', toast: toast(kind, message, durationMs) });

  const reloadTree = async (): Promise<DocEntry[]> => {
    const current = lifetime.concurrent();
    const docs = await invoke('list_docs', { projectRoot }).catch((): DocEntry[] => []);
    if (current()) store.dispatch({ type: 'docs-loaded', docs });
    return docs;
  };

  const read = (path: string) => {
    const current = reads.latest();
    invoke('read_doc', { projectRoot, relPath: path }).then(
      (text) => current() && store.dispatch({ type: 'page-read', path, text }),
      (e) => current() && store.dispatch({ type: 'page-read-failed', path, error: errorText(e) }),
    );
  };

  // Every new selection is read once.
  let readFor: string | null = null;
  store.subscribe(() => {
    const page = get().page;
    if (page?.status === 'loading' && page.path !== readFor) {
      readFor = page.path;
      read(page.path);
    } else if (page === null) readFor = null;
  });

  const refreshGit = async () => {
    const current = gitAnswers.latest();
    const [changed, lastCommit] = await Promise.all([
      invoke('git_status', { projectRoot }).catch(() => []),
      invoke('git_last_commit', { projectRoot }).catch(() => null),
    ]);
    if (current()) store.dispatch({ type: 'git', changed, lastCommit });
  };

  const refreshSync = async (fetch: boolean): Promise<SyncStatus | null> => {
    const current = lifetime.concurrent();
    try {
      const sync = await invoke('git_sync_status', { projectRoot, fetch });
      if (current()) store.dispatch({ type: 'sync', sync });
      return sync;
    } catch {
      // Sync stays as it was.
      return null;
    }
  };

  const uploads = createUploads({
    store: (file) => uploadImage(projectRoot, file),
    ended: ({ pagePath, tempUrl, storedPath, error }) => {
      const draft = get().drafts.get(pagePath);
      if (draft?.text.includes(tempUrl)) {
        const text = storedPath === null ? withoutImage(draft.text, tempUrl) : withStoredImage(draft.text, pagePath, tempUrl, storedPath);
        store.dispatch({ type: 'draft-mended', path: pagePath, text });
      }
      if (storedPath === null) showToast('error', `Image upload failed: ${error ?? ''}`);
    },
  });

  /** Writes `text` over `path` unless the file changed since the draft's base was read. */
  const write = async (path: string, text: string, base: string | null): Promise<'written' | 'outside-change'> => {
    // A temporary image address must not reach the disk: wait for the page's uploads,
    // which put stored paths in its draft.
    if (OBJECT_URL.test(text)) {
      await uploads.settled(path);
      text = get().drafts.get(path)?.text ?? text;
      if (OBJECT_URL.test(text)) throw 'the page still refers to an image that was never stored';
    }
    if (base !== null) {
      const onDisk = await invoke('read_doc', { projectRoot, relPath: path }).catch(() => null);
      if (onDisk !== null && onDisk !== base) {
        store.dispatch({ type: 'outside-change', path });
        return 'outside-change';
      }
    }
    await invoke('write_doc', { projectRoot, relPath: path, content: text });
    store.dispatch({ type: 'written', path, text });
    return 'written';
  };

  const save = async (): Promise<SaveResult> => {
    const { selected, drafts, page } = get();
    const draft = selected === null ? undefined : drafts.get(selected);
    if (selected === null || !draft || page?.status !== 'ready' || page.path !== selected) return 'nothing';
    try {
      if ((await write(selected, draft.text, draft.base)) === 'outside-change') return 'outside-change';
    } catch (e) {
      showToast('error', `Save failed: ${errorText(e)}`);
      return 'failed';
    }
    void refreshGit();
    showToast('success', `Saved ${selected}`);
    return 'saved';
  };

  const persistDrafts = async () => {
    const drafts = [...get().drafts];
    for (const [path, draft] of drafts) {
      let result: Awaited<ReturnType<typeof write>>;
      try {
        result = await write(path, draft.text, draft.base);
      } catch (e) {
        throw new Error(`Save failed for ${path}: ${errorText(e)}`, { cause: e });
      }
      if (result === 'outside-change') throw new OutsideChange(path);
    }
    // Nothing written, nothing to ask git: a publish's commit would wait behind the question.
    if (drafts.length) void refreshGit();
  };

  const persistAll = () =>
    persistDrafts().then(
      () => true,
      (e: unknown) => {
        // A page changed on disk has its own dialog.
        if (!(e instanceof OutsideChange)) showToast('error', errorText(e));
        return false;
      },
    );

  const resolveOutsideChange = async (choice: 'overwrite' | 'reload' | 'cancel') => {
    const path = get().outsideChange;
    store.dispatch({ type: 'outside-change', path: null });
    if (path === null || choice === 'cancel') return;
    if (choice === 'reload') {
      store.dispatch({ type: 'drafts-discarded', paths: [path] });
      if (get().page?.path === path) read(path);
      return;
    }
    const draft = get().drafts.get(path);
    if (!draft) return;
    try {
      await write(path, draft.text, null);
      void refreshGit();
      showToast('success', `Saved ${path}`);
    } catch (e) {
      showToast('error', `Save failed: ${errorText(e)}`);
    }
  };

  const onDocsChanged = () => {
    void reloadTree();
    void refreshGit();
    void refreshSync(false);
    // The page is read again unless the user is editing it: a draft stays as typed.
    const { page, drafts } = get();
    if (page && page.status !== 'loading' && !drafts.has(page.path)) read(page.path);
  };

  return {
    store,
    uploads,
    start() {
      void reloadTree();
      // Git's queries wait until the first page has been read: commands for one project run in
      // order, and git ahead of the page would hold back the window's first paint.
      const timers: ReturnType<typeof setTimeout>[] = [];
      const startGit = () => {
        void invoke('watch_project', { projectRoot }).catch(ignore);
        timers.push(
          setTimeout(() => void refreshGit(), 0),
          setTimeout(() => void refreshSync(false), SYNC_FIRST_MS),
          setTimeout(() => void refreshSync(true), FETCH_FIRST_MS),
        );
      };
      const firstRead = store.subscribe(() => {
        const { loading, page } = get();
        if (loading || page?.status === 'loading') return;
        firstRead();
        startGit();
      });
      const period = setInterval(() => void refreshSync(true), FETCH_PERIOD_MS);
      const stopChanges = listenCoalesced('docs:changed', onDocsChanged, {
        quietMs: CHANGES_QUIET_MS,
        maxWaitMs: CHANGES_MAX_WAIT_MS,
      });
      return () => {
        firstRead();
        timers.forEach(clearTimeout);
        clearInterval(period);
        stopChanges();
        lifetime.cancelAll();
        reads.cancelAll();
        gitAnswers.cancelAll();
        void invoke('unwatch_project', { projectRoot }).catch(ignore);
      };
    },
    select: (path) => store.dispatch({ type: 'select', path }),
    setDraft: (path, text) => store.dispatch({ type: 'set-draft', path, text }),
    save,
    persistAll,
    persistDrafts,
    reread() {
      const page = get().page;
      if (page) read(page.path);
    },
    resolveOutsideChange,
    discardDrafts: (paths) => store.dispatch({ type: 'drafts-discarded', paths }),
    async treeChanged(select) {
      await reloadTree();
      if (select !== undefined) store.dispatch({ type: 'select', path: select });
    },
    async move(srcRel, destParentRel, destPosition) {
      const before = get().docs;
      let moved: string;
      try {
        moved = await invoke('move_doc', { projectRoot, srcRel, destParentRel, destPosition });
      } catch (e) {
        console.error('[move_doc]', e);
        showToast('error', `Move failed: ${errorText(e)}`);
        return;
      }
      const after = await reloadTree();
      store.dispatch({ type: 'pages-moved', moves: pathsAfterMove(before, after, srcRel, moved) });
      store.dispatch({ type: 'select', path: moved });
    },
    async remove(relPath) {
      await invoke('delete_doc', { projectRoot, relPath });
      store.dispatch({ type: 'drafts-discarded', paths: [...get().drafts.keys()].filter(pageAndSubpages(relPath)) });
      await reloadTree();
    },
    refreshGit,
    refreshSync,
    setPrefs(prefs) {
      store.dispatch({ type: 'prefs', prefs });
      writePrefs(get().prefs);
    },
    showToast,
  };
}
