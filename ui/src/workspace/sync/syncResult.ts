// What the sync button reports, and the status bar's wording of counts and dates.
import type { SyncStatus } from '../../platform/types';
import type { ToastKind } from '../../ui/Toast';

/** "1 commit", "3 commits". */
export const plural = (n: number, word: string) => `${n} ${word}${n === 1 ? '' : 's'}`;

/** The toast after a sync with fetch; `status` is null when git could not run. */
export function syncToast(status: SyncStatus | null): { kind: ToastKind; message: string } {
  if (!status) return { kind: 'error', message: 'Sync failed: could not run git' };
  if (status.fetch_error) return { kind: 'error', message: `Sync failed: ${status.fetch_error}` };
  if (!status.upstream) return { kind: 'info', message: `Branch "${status.branch}" has no upstream configured` };
  if (status.behind === 0 && status.ahead === 0) return { kind: 'success', message: `Up to date with ${status.upstream}` };
  const parts: string[] = [];
  if (status.behind > 0) parts.push(`${plural(status.behind, 'new commit')} to pull`);
  if (status.ahead > 0) parts.push(`${status.ahead} unpushed`);
  return { kind: 'info', message: parts.join(' · ') };
}

/** A commit's date as the history shows it: abbreviated month, day, hour and minute; empty when invalid. */
export function commitDate(iso: string, locale?: string): string {
  const date = new Date(iso);
  if (Number.isNaN(date.getTime())) return '';
  return date.toLocaleString(locale, { month: 'short', day: 'numeric', hour: 'numeric', minute: '2-digit' });
}
