// What a two-letter porcelain status code means to the user; shared by the
// tree's dots, the status bar and the publish dialog.

export type StatusKind = 'untracked' | 'added' | 'deleted' | 'renamed' | 'modified' | 'other';

export interface GitStatus {
  kind: StatusKind;
  label: string;
}

const KINDS: [test: (code: string) => boolean, kind: StatusKind, label: string][] = [
  [(c) => c === '??', 'untracked', 'Untracked'],
  [(c) => c.includes('A'), 'added', 'Added'],
  [(c) => c.includes('D'), 'deleted', 'Deleted'],
  [(c) => c.includes('R'), 'renamed', 'Renamed'],
  [(c) => c.includes('M'), 'modified', 'Modified'],
];

/** The first matching row wins, in the order above. */
export function gitStatus(code: string): GitStatus {
  const letters = code.slice(0, 2);
  for (const [test, kind, label] of KINDS) if (test(letters)) return { kind, label };
  return { kind: 'other', label: code.trim() || 'Changed' };
}

/** The dot's colour class of each kind. */
export const STATUS_DOT: Record<StatusKind, string> = {
  untracked: 'bg-sky-500',
  added: 'bg-emerald-500',
  deleted: 'bg-rose-500',
  renamed: 'bg-violet-500',
  modified: 'bg-amber-500',
  other: 'bg-zinc-400',
};
