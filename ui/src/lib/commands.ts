// Typed wrappers for backend commands used by the root and the picker.
import { invoke } from './bridge';
import type {
  AccountStatus,
  ChangedFile,
  CloudRepo,
  MergeState,
  NpmStatus,
  ProjectInfo,
  RecentEntry,
  SyncStatus,
  WindowInfo,
} from './types';

export const validateProject = (path: string) =>
  invoke<ProjectInfo | null>('validate_project', { path });

export const initDocs = (projectRoot: string) => invoke<ProjectInfo>('init_docs', { projectRoot });

export const pushRecent = (entry: RecentEntry) => invoke<RecentEntry[]>('push_recent', { entry });

export const openProjectWindow = (path: string) =>
  invoke<WindowInfo>('open_project_window', { path });

export const openPickerWindow = () => invoke<WindowInfo>('open_picker_window');

export const openUpdaterWindow = () => invoke<null>('open_updater_window');

export const showCurrentWindow = () => invoke<null>('show_current_window');

/** The installed vendor CLI's version, or null when it is missing or unreadable. */
export const cliVersion = () => invoke<string | null>('cli_version');

export const listRecent = () => invoke<RecentEntry[]>('list_recent');

export const removeRecent = (path: string) => invoke<RecentEntry[]>('remove_recent', { path });

export const setPinned = (path: string, pinned: boolean) =>
  invoke<RecentEntry[]>('set_pinned', { path, pinned });

export const gitSyncStatus = (projectRoot: string, fetch = false) =>
  invoke<SyncStatus>('git_sync_status', { projectRoot, fetch });

export const gitStatus = (projectRoot: string) => invoke<ChangedFile[]>('git_status', { projectRoot });

export const gitMergeState = (projectRoot: string) =>
  invoke<MergeState>('git_merge_state', { projectRoot });

export const cliWhoami = () => invoke<AccountStatus>('cli_whoami');

/** Returns once the browser sign-in has been started. */
export const cliLogin = () => invoke<null>('cli_login');

export const cliLogout = () => invoke<AccountStatus>('cli_logout');

export const cliRepoList = () => invoke<CloudRepo[]>('cli_repo_list');

/** Clones into `parentDir`; resolves with the new project folder. */
export const cliRepoClone = (repoId: string, parentDir: string) =>
  invoke<string>('cli_repo_clone', { repoId, parentDir });

export const cliNpmStatus = () => invoke<NpmStatus>('cli_npm_status');

/** Installs the CLI with npm; output arrives as "cli-install:line". Resolves with the install folder. */
export const cliInstall = () => invoke<string>('cli_install');

/** Downloads and unpacks a private Node.js; progress arrives as "node-install:*". Resolves with its folder. */
export const cliInstallNode = () => invoke<string>('cli_install_node');
