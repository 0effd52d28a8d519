// Records exchanged with the backend are generated from its command table
// (platform/contract.ts); the UI's own types live here.
export type {
  AccountStatus,
  AppInfo,
  AvailableUpdate,
  ChangedFile,
  CloudRepo,
  CommitRecord,
  DocEntry,
  InstallProgress,
  MergeState,
  NpmStatus,
  ProjectInfo,
  RecentEntry,
  SyncStatus,
  WindowInfo,
} from './contract';

export type ResolvedTheme = 'light' | 'dark';

export type MessageKind = 'info' | 'warning' | 'error';
export type MessageButtons = 'ok' | 'ok_cancel' | 'yes_no';

export interface Rgba {
  red: number;
  green: number;
  blue: number;
  alpha: number;
}

