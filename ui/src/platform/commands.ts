// Typed wrappers for backend commands used by the root and the picker.
import { invoke } from './bridge';
import type { RecentEntry } from './types';

export const validateProject = (path: string) =>
  invoke('validate_project', { path });

export const initDocs = (projectRoot: string) => invoke('init_docs', { projectRoot });

export const pushRecent = (entry: RecentEntry) => invoke('push_recent', { entry });

export const openProjectWindow = (path: string) =>
  invoke('open_project_window', { path });

export const openPickerWindow = () => invoke('open_picker_window');

export const openUpdaterWindow = () => invoke('open_updater_window');

export const showCurrentWindow = () => invoke('show_current_window');

/** The installed vendor CLI's version, or null when it is missing or unreadable. */
export const cliVersion = () => invoke('cli_version');

export const listRecent = () => invoke('list_recent');

export const removeRecent = (path: string) => invoke('remove_recent', { path });

export const setPinned = (path: string, pinned: boolean) =>
  invoke('set_pinned', { path, pinned });

export const gitSyncStatus = (projectRoot: string, fetch = false) =>
  invoke('git_sync_status', { projectRoot, fetch });

export const gitStatus = (projectRoot: string) => invoke('git_status', { projectRoot });

export const gitMergeState = (projectRoot: string) =>
  invoke('git_merge_state', { projectRoot });

export const cliWhoami = () => invoke('cli_whoami');

/** Returns once the browser sign-in has been started. */
export const cliLogin = () => invoke('cli_login');

export const cliLogout = () => invoke('cli_logout');

export const cliRepoList = () => invoke('cli_repo_list');

/** Clones into `parentDir`; resolves with the new project folder. */
export const cliRepoClone = (repoId: string, parentDir: string) =>
  invoke('cli_repo_clone', { repoId, parentDir });

export const cliNpmStatus = () => invoke('cli_npm_status');

/** Installs the CLI with npm; output arrives as "cli-install:line". Resolves with the install folder. */
export const cliInstall = () => invoke('cli_install');

/** Downloads and unpacks a private Node.js; progress arrives as "node-install:*". Resolves with its folder. */
export const cliInstallNode = () => invoke('cli_install_node');
