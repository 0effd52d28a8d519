// Records exchanged with the backend. Keys are the backend's (snake_case).

export interface ProjectInfo {
  root: string;
  display_name: string;
  has_docs: boolean;
}

export interface WindowInfo {
  label: string;
  project_path: string | null;
  display_name: string | null;
  was_existing: boolean;
}

export interface RecentEntry {
  path: string;
  display_name: string;
  last_opened_at: string;
  pinned: boolean;
}

export interface AppInfo {
  name: string;
  version: string;
}

export type ResolvedTheme = 'light' | 'dark';

export type MessageKind = 'info' | 'warning' | 'error';
export type MessageButtons = 'ok' | 'ok_cancel' | 'yes_no';

export interface Rgba {
  red: number;
  green: number;
  blue: number;
  alpha: number;
}

/** An update offered by the updater facility. */
export interface AvailableUpdate {
  version: string;
  currentVersion: string;
  date?: string;
  /** Release notes in Markdown; empty when none. */
  body: string;
}

/** Payload of "project-window:ready". */
export interface ProjectWindowReady {
  label: string;
  path: string | null;
}

/** One changed file as `git_status` lists it. */
export interface ChangedFile {
  rel_path: string;
  code: string;
}

export interface SyncStatus {
  branch: string;
  upstream: string | null;
  ahead: number;
  behind: number;
  fetched: boolean;
  fetch_error: string | null;
}

export interface MergeState {
  in_progress: boolean;
  conflicting_files: string[];
}

/** The vendor CLI's view of the account (`cli_whoami`, `cli_logout`). */
export type AccountStatus =
  | { status: 'logged_in'; handle: string | null; email: string | null; orgs: string[] }
  | { status: 'logged_out' }
  | { status: 'not_installed' }
  | { status: 'error'; message: string };

/** A repository of Tolvarine Cloud (`cli_repo_list`). */
export interface CloudRepo {
  ravo_repo_id: string;
  project_id: string;
  name: string;
  folder: string;
}

/** Whether npm can be run (`cli_npm_status`). */
export type NpmStatus =
  | { status: 'available'; version: string }
  | { status: 'not_installed' }
  | { status: 'error'; message: string };

/** Payload of "node-install:progress": bytes so far, and the announced size (0 when unknown). */
export interface InstallProgress {
  downloaded: number;
  total: number;
}
