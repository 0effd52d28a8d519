// Pure rules of the picker: the git summary line of a recent project, its
// tooltips, and the cloud project filter.
import type { CloudRepo } from '../../platform/types';

export interface ProjectSummary {
  branch: string;
  ahead: number;
  behind: number;
  /** Number of entries `git_status` listed. */
  changes: number;
  mergeInProgress: boolean;
}

/** A path's summary, or "unavailable" when any of its queries failed. */
export type ProjectStatus = ProjectSummary | 'unavailable';

/** "" for exactly one, else "s". */
export const pluralS = (n: number) => (n === 1 ? '' : 's');

export type StatusItem =
  | { kind: 'merge'; text: string; tooltip: string }
  | { kind: 'behind' | 'ahead' | 'changes'; count: number; tooltip: string }
  | { kind: 'clean'; text: string; tooltip: string };

export type StatusLine =
  | { kind: 'unavailable'; text: string }
  | { kind: 'pending' }
  | { kind: 'loaded'; branch: string; items: StatusItem[] };

export const UNAVAILABLE_TEXT = 'Not available — folder may have moved';

/** What the status line of a recent project shows, in display order. */
export function statusLine(status: ProjectStatus | undefined): StatusLine {
  if (status === undefined) return { kind: 'pending' };
  if (status === 'unavailable') return { kind: 'unavailable', text: UNAVAILABLE_TEXT };
  const { branch, ahead, behind, changes, mergeInProgress } = status;
  const items: StatusItem[] = [];
  if (mergeInProgress) {
    items.push({
      kind: 'merge',
      text: 'merge in progress',
      tooltip: 'Merge in progress — finish resolving conflicts',
    });
  }
  if (behind > 0) {
    items.push({
      kind: 'behind',
      count: behind,
      tooltip: `${behind} new commit${pluralS(behind)} on the cloud to pull`,
    });
  }
  if (ahead > 0) {
    items.push({ kind: 'ahead', count: ahead, tooltip: `${ahead} unpushed commit${pluralS(ahead)}` });
  }
  if (changes > 0) {
    items.push({
      kind: 'changes',
      count: changes,
      tooltip: `${changes} unsaved file${pluralS(changes)} in this project`,
    });
  }
  if (items.length === 0) {
    items.push({ kind: 'clean', text: 'up to date', tooltip: 'Up to date with the cloud' });
  }
  return { kind: 'loaded', branch, items };
}

/** Repositories whose name or id contains the trimmed filter, ignoring case. */
export function filterRepos(repos: readonly CloudRepo[], filter: string): CloudRepo[] {
  const needle = filter.trim().toLowerCase();
  if (!needle) return [...repos];
  return repos.filter(
    (r) => r.name.toLowerCase().includes(needle) || r.ravo_repo_id.toLowerCase().includes(needle),
  );
}

/**
 * Splits a message at backtick pairs so names like `.project/` can be set as
 * code. An unpaired backtick stays literal.
 */
export function codeSegments(text: string): { code: boolean; text: string }[] {
  const parts = text.split('`');
  if (parts.length % 2 === 0) return [{ code: false, text }];
  return parts
    .map((part, i) => ({ code: i % 2 === 1, text: part }))
    .filter((s) => s.text !== '');
}
