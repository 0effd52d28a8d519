// The page tree built from the flat, pre-ordered list the backend gives.
import type { DocEntry } from '../../platform/types';

export interface TreeNode {
  entry: DocEntry;
  children: TreeNode[];
}

/** Children follow their parent's `id`; an unknown or missing parent makes a root. List order is kept. */
export function buildTree(docs: readonly DocEntry[]): TreeNode[] {
  const nodes = new Map(docs.map((entry) => [entry.id, { entry, children: [] as TreeNode[] }]));
  const roots: TreeNode[] = [];
  for (const node of nodes.values()) {
    const parent = node.entry.parent_id === null ? undefined : nodes.get(node.entry.parent_id);
    (parent ? parent.children : roots).push(node);
  }
  return roots;
}

/**
 * The status code a row's dot shows: a page's own; for a folder, that of the first
 * page met walking its children in order, into sub-folders but not into sub-pages.
 */
export function rowStatus(node: TreeNode, statuses: ReadonlyMap<string, string>): string | undefined {
  if (!node.entry.is_dir) return statuses.get(node.entry.rel_path);
  for (const child of node.children) {
    const code = child.entry.is_dir ? rowStatus(child, statuses) : statuses.get(child.entry.rel_path);
    if (code !== undefined) return code;
  }
  return undefined;
}

/** Whether `ancestorId` is met walking up from `entry` through `parent_id`. */
export function isAncestor(ancestorId: string, entry: DocEntry, byId: ReadonlyMap<string, DocEntry>): boolean {
  const seen = new Set<string>();
  for (let at = entry.parent_id; at !== null && !seen.has(at); at = byId.get(at)?.parent_id ?? null) {
    if (at === ancestorId) return true;
    seen.add(at);
  }
  return false;
}

/** Where a page's or folder's children live, as `move_doc` and `create_doc` name it. */
export const containerPath = (entry: DocEntry): string =>
  entry.is_dir ? entry.rel_path.replace(/\/$/, '') : entry.rel_path.replace(/\.md$/, '');
