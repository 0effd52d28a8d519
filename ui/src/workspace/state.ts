// The workspace's state and its pure transitions. Effects (commands, timers,
// storage) live in the controller; views read this state through `useStore`.
import type { ChangedFile, CommitRecord, DocEntry, SyncStatus } from '../platform/types';
import type { ToastMessage } from '../ui/Toast';
import { readConflictPaths } from './conflicts/paths';
import { rekeyDrafts } from './drafts';
import { firstPage } from './pages';
import type { Prefs } from './prefs';

/** The selected page's text on disk, as last read or written; it belongs to `path` only. */
export type PageText =
  | { path: string; status: 'loading' }
  | { path: string; status: 'ready'; text: string }
  | { path: string; status: 'failed'; error: string };

/**
 * Files a pull left in conflict, being resolved. `files` are page paths, or paths outside
 * the docs folder as git gave them, in the order received.
 */
export interface Conflicts {
  files: readonly string[];
  /** Files resolved whole from one side rather than opened as pages: shown path → git's path. */
  wholeFiles: ReadonlyMap<string, string>;
  resolved: ReadonlySet<string>;
  dialogOpen: boolean;
  /**
   * "merge": a pull stopped in a merge, concluded by a merge commit. "set-aside": changes set
   * aside for a pull came back in conflict; git is in no merge, and the stash entry is dropped
   * once every file is resolved.
   */
  origin: 'merge' | 'set-aside';
  /** Changes set aside for the pull, to come back once the merge is committed. */
  heldStash: boolean;
}

/** Unsaved text of a page, and the text on disk it was edited from. */
export interface Draft {
  text: string;
  base: string;
}

export interface WorkspaceState {
  docs: DocEntry[];
  /** Until the first `list_docs` answer. */
  loading: boolean;
  selected: string | null;
  page: PageText | null;
  /** Insertion-ordered; a page has one exactly when its edited text differs from its text on disk. */
  drafts: ReadonlyMap<string, Draft>;
  editing: boolean;
  prefs: Prefs;
  statuses: ReadonlyMap<string, string>;
  changed: ChangedFile[];
  lastCommit: CommitRecord | null;
  sync: SyncStatus | null;
  toast: ToastMessage | null;
  /** A page whose file changed on disk under its draft, waiting for the user to choose. */
  outsideChange: string | null;
  conflicts: Conflicts | null;
  /** Conflict blocks the rich editor shows in the selected page. */
  openBlocks: number;
  /** New cloud commits offered for pulling, while the prompt is open. */
  pullPrompt: { behind: number } | null;
  /** The last "{upstream}:{behind}" the prompt was opened for: it opens once per pair. */
  pullPromptKey: string | null;
  /**
   * Whether the side panels animate their width: when the user shows or hides one, not when
   * another page brings or takes the outline (the page's text would reflow under its scroll).
   */
  panelsAnimate: boolean;
}

export type WorkspaceAction =
  | { type: 'docs-loaded'; docs: DocEntry[] }
  | { type: 'select'; path: string | null }
  | { type: 'page-read'; path: string; text: string }
  | { type: 'page-read-failed'; path: string; error: string }
  | { type: 'set-draft'; path: string; text: string }
  | { type: 'written'; path: string; text: string }
  /** An existing draft rewritten by the workspace itself (an upload ended), selected page or not. */
  | { type: 'draft-mended'; path: string; text: string }
  | { type: 'drafts-discarded'; paths?: readonly string[] }
  | { type: 'pages-moved'; moves: ReadonlyMap<string, string> }
  | { type: 'toggle-editing'; on?: boolean }
  | { type: 'prefs'; prefs: Partial<Prefs> }
  | { type: 'git'; changed: ChangedFile[]; lastCommit: CommitRecord | null }
  | { type: 'sync'; sync: SyncStatus }
  | { type: 'toast'; toast: ToastMessage | null }
  | { type: 'outside-change'; path: string | null }
  /** `gitPaths` relative to the project folder, as git reports them. */
  | { type: 'conflicts'; gitPaths: readonly string[]; origin: Conflicts['origin']; heldStash: boolean }
  | { type: 'conflict-resolved'; path: string }
  | { type: 'conflicts-dialog'; open: boolean }
  | { type: 'conflicts-cleared' }
  | { type: 'open-blocks'; count: number }
  | { type: 'pull-prompt'; behind: number | null };

export function initialState(prefs: Prefs): WorkspaceState {
  return {
    docs: [],
    loading: true,
    selected: null,
    page: null,
    drafts: new Map(),
    editing: false,
    prefs,
    statuses: new Map(),
    changed: [],
    lastCommit: null,
    sync: null,
    toast: null,
    outsideChange: null,
    conflicts: null,
    openBlocks: 0,
    pullPrompt: null,
    pullPromptKey: null,
    panelsAnimate: false,
  };
}

const withDrafts = (state: WorkspaceState, drafts: Map<string, Draft>): WorkspaceState => ({ ...state, drafts });

export function transition(state: WorkspaceState, action: WorkspaceAction): WorkspaceState {
  switch (action.type) {
    case 'docs-loaded': {
      const selected = state.selected ?? firstPage(action.docs)?.rel_path ?? null;
      const page = selected !== state.selected && selected !== null ? { path: selected, status: 'loading' as const } : state.page;
      return { ...state, docs: action.docs, loading: false, selected, page };
    }
    case 'select':
      if (action.path === state.selected) return state;
      return {
        ...state,
        selected: action.path,
        page: action.path === null ? null : { path: action.path, status: 'loading' },
        panelsAnimate: false,
      };
    case 'page-read':
      // An answer for a page no longer selected changes nothing.
      if (state.page?.path !== action.path) return state;
      return { ...state, page: { path: action.path, status: 'ready', text: action.text } };
    case 'page-read-failed':
      if (state.page?.path !== action.path) return state;
      return { ...state, page: { path: action.path, status: 'failed', error: action.error } };
    case 'set-draft': {
      // Edits count only for the page whose text the editor was given.
      const page = state.page;
      if (page?.status !== 'ready' || page.path !== action.path) return state;
      const drafts = new Map(state.drafts);
      if (action.text === page.text) {
        if (!drafts.delete(action.path)) return state;
      } else {
        if (drafts.get(action.path)?.text === action.text) return state;
        drafts.set(action.path, { text: action.text, base: page.text });
      }
      return withDrafts(state, drafts);
    }
    case 'draft-mended': {
      const draft = state.drafts.get(action.path);
      if (!draft || draft.text === action.text) return state;
      const drafts = new Map(state.drafts);
      if (action.text === draft.base) drafts.delete(action.path);
      else drafts.set(action.path, { ...draft, text: action.text });
      return withDrafts(state, drafts);
    }
    case 'written': {
      const page: PageText | null =
        state.page?.path === action.path ? { path: action.path, status: 'ready', text: action.text } : state.page;
      const draft = state.drafts.get(action.path);
      const drafts = new Map(state.drafts);
      // Typing that went on while the write ran stays a draft, now based on what was written.
      if (draft?.text === action.text) drafts.delete(action.path);
      else if (draft) drafts.set(action.path, { text: draft.text, base: action.text });
      return { ...state, page, drafts };
    }
    case 'drafts-discarded': {
      if (!action.paths) return withDrafts(state, new Map());
      const drafts = new Map(state.drafts);
      for (const p of action.paths) drafts.delete(p);
      return withDrafts(state, drafts);
    }
    case 'pages-moved': {
      const follow = (p: string | null) => (p === null ? null : (action.moves.get(p) ?? p));
      const page = state.page && { ...state.page, path: follow(state.page.path)! };
      return { ...state, selected: follow(state.selected), page, drafts: rekeyDrafts(state.drafts, action.moves) };
    }
    case 'toggle-editing':
      return { ...state, editing: action.on ?? !state.editing };
    case 'prefs':
      return {
        ...state,
        prefs: { ...state.prefs, ...action.prefs },
        panelsAnimate: 'sidebarCollapsed' in action.prefs || 'tocCollapsed' in action.prefs,
      };
    case 'git':
      return {
        ...state,
        changed: action.changed,
        statuses: new Map(action.changed.map((f) => [f.rel_path, f.code])),
        lastCommit: action.lastCommit,
      };
    case 'sync': {
      // New commits to pull open the prompt once per upstream and count, and never over a
      // conflict: pulling or publishing then would stage the markers.
      const { upstream, behind } = action.sync;
      const key = upstream && behind > 0 ? `${upstream}:${behind}` : null;
      if (key === null || key === state.pullPromptKey || state.conflicts) return { ...state, sync: action.sync };
      return { ...state, sync: action.sync, pullPromptKey: key, pullPrompt: { behind } };
    }
    case 'toast':
      return { ...state, toast: action.toast };
    case 'outside-change':
      return { ...state, outsideChange: action.path };
    case 'conflicts': {
      const { files, wholeFiles } = readConflictPaths(action.gitPaths);
      const { origin, heldStash } = action;
      return {
        ...state,
        conflicts: files.length ? { files, wholeFiles, resolved: new Set(), dialogOpen: true, origin, heldStash } : null,
        pullPrompt: null,
      };
    }
    case 'conflict-resolved': {
      const c = state.conflicts;
      if (!c?.files.includes(action.path) || c.resolved.has(action.path)) return state;
      return { ...state, conflicts: { ...c, resolved: new Set([...c.resolved, action.path]) } };
    }
    case 'conflicts-dialog':
      return state.conflicts ? { ...state, conflicts: { ...state.conflicts, dialogOpen: action.open } } : state;
    case 'conflicts-cleared':
      return { ...state, conflicts: null };
    case 'open-blocks':
      return action.count === state.openBlocks ? state : { ...state, openBlocks: action.count };
    case 'pull-prompt':
      return { ...state, pullPrompt: action.behind === null ? null : { behind: action.behind } };
  }
}

/** The text the views show for the selected page: its draft, else its text on disk. */
export function currentText(state: WorkspaceState): string | null {
  const page = state.page;
  if (page?.status !== 'ready') return null;
  return state.drafts.get(page.path)?.text ?? page.text;
}

export const selectedEntry = (state: WorkspaceState): DocEntry | undefined =>
  state.selected === null ? undefined : state.docs.find((d) => d.rel_path === state.selected && !d.is_dir);

/** Whether the selected page may be edited and saved: its text on disk has been read. */
export const editable = (state: WorkspaceState): boolean =>
  selectedEntry(state) !== undefined && state.page?.status === 'ready';
