// Generated from the backend's command table by `build/tolvarine-docs-contract`; do not edit.
// Regenerate with `npm --prefix ui run contract` after changing a command, record or event.

export type AccountStatus =
  | { status: 'logged_in'; handle: string | null; email: string | null; orgs: string[] }
  | { status: 'logged_out' }
  | { status: 'not_installed' }
  | { status: 'error'; message: string };

export interface AppInfo {
  name: string;
  version: string;
}

export interface AvailableUpdate {
  version: string;
  currentVersion: string;
  date?: string;
  body: string;
  managed: string | null;
}

export interface ChangedFile {
  rel_path: string;
  code: string;
}

export interface CloudRepo {
  ravo_repo_id: string;
  project_id: string;
  name: string;
  folder: string;
}

export interface CommitRecord {
  sha: string;
  short_sha: string;
  author: string;
  date: string;
  message: string;
}

export interface DocEntry {
  id: string;
  rel_path: string;
  title: string;
  icon: string | null;
  depth: number;
  parent_id: string | null;
  is_dir: boolean;
}

export type GitError =
  | { kind: 'diverged' }
  | { kind: 'working_tree_dirty'; files: string[]; message: string }
  | { kind: 'merge_conflict'; files: string[] }
  | { kind: 'push_rejected' }
  | { kind: 'push_refused'; message: string }
  | { kind: 'no_upstream' }
  | { kind: 'network'; message: string }
  | { kind: 'other'; message: string };

export interface InstallProgress {
  downloaded: number;
  total: number;
}

export interface MergeState {
  in_progress: boolean;
  conflicting_files: string[];
  set_aside: boolean;
}

export type NpmStatus =
  | { status: 'available'; version: string }
  | { status: 'not_installed' }
  | { status: 'error'; message: string };

export interface ProjectInfo {
  root: string;
  display_name: string;
  has_docs: boolean;
}

export interface RecentEntry {
  path: string;
  display_name: string;
  last_opened_at: string;
  pinned: boolean;
}

export interface SyncStatus {
  branch: string;
  upstream: string | null;
  ahead: number;
  behind: number;
  fetched: boolean;
  fetch_error: string | null;
}

export interface WindowInfo {
  label: string;
  project_path: string | null;
  display_name: string | null;
  was_existing: boolean;
}

export interface Commands {
  cli_install: { args: Record<string, never>; result: string };
  cli_install_node: { args: Record<string, never>; result: string };
  cli_login: { args: Record<string, never>; result: null };
  cli_logout: { args: Record<string, never>; result: AccountStatus };
  cli_npm_status: { args: Record<string, never>; result: NpmStatus };
  cli_repo_clone: { args: { repoId: string; parentDir: string }; result: string };
  cli_repo_list: { args: Record<string, never>; result: CloudRepo[] };
  cli_version: { args: Record<string, never>; result: string | null };
  cli_whoami: { args: Record<string, never>; result: AccountStatus };
  create_doc: { args: { projectRoot: string; parentRel: string; title: string }; result: string };
  create_folder: { args: { projectRoot: string; parentRel: string; name: string }; result: string };
  create_subpage: { args: { projectRoot: string; parentDocRel: string; title: string }; result: string };
  delete_doc: { args: { projectRoot: string; relPath: string }; result: string[] };
  git_add: { args: { projectRoot: string; paths: string[] }; result: null };
  git_commit: { args: { projectRoot: string; message: string }; result: string };
  git_commit_merge: { args: { projectRoot: string }; result: string };
  git_conclude_set_aside: { args: { projectRoot: string }; result: null };
  git_keep_side: { args: { projectRoot: string; path: string; side: 'mine' | 'cloud' }; result: null };
  git_last_commit: { args: { projectRoot: string; relPath?: string | null }; result: CommitRecord | null };
  git_log: { args: { projectRoot: string; relPath?: string | null; limit?: number | null }; result: CommitRecord[] };
  git_merge_state: { args: { projectRoot: string }; result: MergeState };
  git_pull: { args: { projectRoot: string }; result: string };
  git_push: { args: { projectRoot: string }; result: string };
  git_reset_to_remote: { args: { projectRoot: string }; result: string };
  git_stash_pop: { args: { projectRoot: string }; result: null };
  git_stash_push: { args: { projectRoot: string; paths: string[]; message: string }; result: boolean };
  git_status: { args: { projectRoot: string }; result: ChangedFile[] };
  git_sync_status: { args: { projectRoot: string; fetch: boolean }; result: SyncStatus };
  init_docs: { args: { projectRoot: string }; result: ProjectInfo };
  list_assets: { args: { projectRoot: string }; result: string[] };
  list_docs: { args: { projectRoot: string }; result: DocEntry[] };
  list_open_windows: { args: Record<string, never>; result: WindowInfo[] };
  list_recent: { args: Record<string, never>; result: RecentEntry[] };
  move_doc: { args: { projectRoot: string; srcRel: string; destParentRel: string; destPosition: number }; result: string };
  open_picker_window: { args: Record<string, never>; result: WindowInfo };
  open_project_window: { args: { path: string }; result: WindowInfo };
  open_updater_window: { args: Record<string, never>; result: null };
  push_recent: { args: { entry: RecentEntry }; result: RecentEntry[] };
  read_doc: { args: { projectRoot: string; relPath: string }; result: string };
  remove_recent: { args: { path: string }; result: RecentEntry[] };
  reveal_path: { args: { path: string }; result: null };
  set_pinned: { args: { path: string; pinned: boolean }; result: RecentEntry[] };
  'shell.app_info': { args: Record<string, never>; result: AppInfo };
  'shell.close': { args: Record<string, never>; result: null };
  'shell.emit': { args: { event: string; payload: unknown; target?: string | null }; result: null };
  'shell.message_dialog': { args: { title: string; message: string; kind: 'info' | 'warning' | 'error'; buttons?: 'ok' | 'ok_cancel' | 'yes_no' | null }; result: boolean };
  'shell.notifications_granted': { args: Record<string, never>; result: boolean };
  'shell.notify': { args: { title: string; body: string }; result: null };
  'shell.open_external': { args: { target: string }; result: null };
  'shell.open_folder_dialog': { args: { title?: string | null }; result: string | null };
  'shell.restart': { args: Record<string, never>; result: null };
  'shell.set_background': { args: { red: number; green: number; blue: number; alpha: number }; result: null };
  'shell.set_close_guard': { args: { guard: boolean }; result: null };
  'shell.set_theme': { args: { theme: 'light' | 'dark' }; result: null };
  'shell.set_title': { args: { title: string }; result: null };
  'shell.updater_check': { args: Record<string, never>; result: AvailableUpdate | null };
  'shell.updater_install': { args: { version?: string | null }; result: null };
  show_current_window: { args: Record<string, never>; result: null };
  unwatch_project: { args: { projectRoot: string }; result: null };
  validate_project: { args: { path: string }; result: ProjectInfo | null };
  watch_project: { args: { projectRoot: string }; result: null };
  write_asset: { args: { projectRoot: string; filename: string; base64: string }; result: string };
  write_doc: { args: { projectRoot: string; relPath: string; content: string }; result: null };
}

export interface Events {
  'cli-install:line': string;
  'cli-installed': string;
  'deep-link:open-repo': string;
  'docs:changed': { projectRoot: string };
  'menu:check-updates': null;
  'menu:help': null;
  'menu:open-cloud': null;
  'menu:open-folder': null;
  'menu:open-folder-new-window': null;
  'menu:publish': null;
  'menu:recent-clear': null;
  'menu:report-issue': null;
  'menu:reveal-in-finder': null;
  'menu:save': null;
  'menu:sync': null;
  'menu:toggle-edit': null;
  'menu:toggle-sidebar': null;
  'menu:toggle-theme': null;
  'menu:toggle-toc': null;
  'menu:visit-website': null;
  'node-install:line': string;
  'node-install:progress': InstallProgress;
  'node-installed': string;
  'project-window:ready': { label: string; path: string | null };
  'recents-changed': null;
  'updater:finished': null;
  'updater:progress': { chunk: number };
  'updater:started': { total: number | null };
  'window:close-requested': null;
}

export const COMMAND_NAMES: readonly (keyof Commands)[] = [
  'cli_install',
  'cli_install_node',
  'cli_login',
  'cli_logout',
  'cli_npm_status',
  'cli_repo_clone',
  'cli_repo_list',
  'cli_version',
  'cli_whoami',
  'create_doc',
  'create_folder',
  'create_subpage',
  'delete_doc',
  'git_add',
  'git_commit',
  'git_commit_merge',
  'git_conclude_set_aside',
  'git_keep_side',
  'git_last_commit',
  'git_log',
  'git_merge_state',
  'git_pull',
  'git_push',
  'git_reset_to_remote',
  'git_stash_pop',
  'git_stash_push',
  'git_status',
  'git_sync_status',
  'init_docs',
  'list_assets',
  'list_docs',
  'list_open_windows',
  'list_recent',
  'move_doc',
  'open_picker_window',
  'open_project_window',
  'open_updater_window',
  'push_recent',
  'read_doc',
  'remove_recent',
  'reveal_path',
  'set_pinned',
  'shell.app_info',
  'shell.close',
  'shell.emit',
  'shell.message_dialog',
  'shell.notifications_granted',
  'shell.notify',
  'shell.open_external',
  'shell.open_folder_dialog',
  'shell.restart',
  'shell.set_background',
  'shell.set_close_guard',
  'shell.set_theme',
  'shell.set_title',
  'shell.updater_check',
  'shell.updater_install',
  'show_current_window',
  'unwatch_project',
  'validate_project',
  'watch_project',
  'write_asset',
  'write_doc',
];
