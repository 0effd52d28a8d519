// The commit message publish proposes for the changed files.
import type { ChangedFile } from '../../platform/types';
import { gitStatus } from '../gitStatus';
import { listSome } from './gitError';

type Group = 'update' | 'add' | 'remove';

const groupOf = (code: string): Group => {
  const { kind } = gitStatus(code);
  return kind === 'untracked' || kind === 'added' ? 'add' : kind === 'deleted' ? 'remove' : 'update';
};

const capitalised = (text: string) => text.charAt(0).toUpperCase() + text.slice(1);

/** "Update a.md", "Add 2 docs: a.md, b.md", "Update 2, add 1 docs: a.md, b.md, c.md"; empty for no files. */
export function commitMessage(changed: readonly ChangedFile[]): string {
  if (changed.length === 0) return '';
  const paths = changed.map((f) => f.rel_path);
  const counts = new Map<Group, number>();
  for (const f of changed) counts.set(groupOf(f.code), (counts.get(groupOf(f.code)) ?? 0) + 1);
  if (changed.length === 1) return `${capitalised([...counts.keys()][0]!)} ${paths[0]}`;
  if (counts.size === 1) return `${capitalised([...counts.keys()][0]!)} ${changed.length} docs: ${listSome(paths)}`;
  const groups = (['update', 'add', 'remove'] as const).filter((g) => counts.has(g)).map((g) => `${g} ${counts.get(g)}`);
  return `${capitalised(groups.join(', '))} docs: ${listSome(paths)}`;
}
