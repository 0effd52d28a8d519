// Drafts follow their pages through moves: the moved page and its sub-pages get the
// new place, and siblings renumbered on the way keep their drafts under their new names.
import type { DocEntry } from '../platform/types';

/** A page's place without order numbers: "02-guide/03-setup.md" → "guide/setup". */
const identity = (relPath: string) =>
  relPath
    .replace(/\.md$/, '')
    .split('/')
    .map((segment) => segment.replace(/^\d+-/, ''))
    .join('/');

/**
 * Old page path → new page path after `move_doc` moved `from` to `to`. Pages outside
 * the moved subtree are paired by their place without numbers, in list order among
 * equals (renumbering keeps the order of the pages it renames).
 */
export function pathsAfterMove(
  before: readonly DocEntry[],
  after: readonly DocEntry[],
  from: string,
  to: string,
): Map<string, string> {
  const oldBox = from.replace(/\.md$/, '/');
  const newBox = to.replace(/\.md$/, '/');
  const inMoved = (p: string, page: string, box: string) => p === page || p.startsWith(box);
  const queues = new Map<string, string[]>();
  for (const e of after) {
    if (e.is_dir || inMoved(e.rel_path, to, newBox)) continue;
    const key = identity(e.rel_path);
    queues.set(key, [...(queues.get(key) ?? []), e.rel_path]);
  }
  const moves = new Map<string, string>();
  for (const e of before) {
    if (e.is_dir) continue;
    const p = e.rel_path;
    if (p === from) moves.set(p, to);
    else if (p.startsWith(oldBox)) moves.set(p, newBox + p.slice(oldBox.length));
    else {
      const next = queues.get(identity(p))?.shift();
      if (next !== undefined) moves.set(p, next);
    }
  }
  return moves;
}

/** `drafts` with every key moved as `moves` says; insertion order kept. */
export function rekeyDrafts<T>(drafts: ReadonlyMap<string, T>, moves: ReadonlyMap<string, string>): Map<string, T> {
  return new Map([...drafts].map(([path, draft]) => [moves.get(path) ?? path, draft]));
}

/** The page itself and every page below its children folder. */
export const pageAndSubpages = (relPath: string) => {
  const box = relPath.replace(/\.md$/, '/');
  return (p: string) => p === relPath || p.startsWith(box);
};
