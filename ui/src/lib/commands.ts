// Typed wrappers for backend commands used by the root and the picker.
import { invoke } from './bridge';
import type { ProjectInfo, RecentEntry, WindowInfo } from './types';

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
