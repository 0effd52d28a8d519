// The tree's visible rows and keyboard movement over them.
import type { TreeNode } from './tree';

export interface Row {
  node: TreeNode;
  /** 1-based, as aria-level wants it. */
  level: number;
  /** Position among its siblings and their count, for assistive technology. */
  posInSet: number;
  setSize: number;
  parentId: string | null;
}

/** Rows in display order: every node whose ancestors are all expanded. */
export function visibleRows(roots: readonly TreeNode[], collapsed: ReadonlySet<string>): Row[] {
  const rows: Row[] = [];
  const walk = (nodes: readonly TreeNode[], level: number, parentId: string | null) => {
    nodes.forEach((node, i) => {
      rows.push({ node, level, posInSet: i + 1, setSize: nodes.length, parentId });
      if (node.children.length > 0 && !collapsed.has(node.entry.id)) walk(node.children, level + 1, node.entry.id);
    });
  };
  walk(roots, 1, null);
  return rows;
}

/** The next row after `from` (wrapping) whose title starts with `prefix`, case-insensitively. */
export function typeaheadMatch(rows: readonly Row[], from: number, prefix: string): number {
  const needle = prefix.toLocaleLowerCase();
  for (let step = 1; step <= rows.length; step++) {
    const at = (from + step) % rows.length;
    if (rows[at]!.node.entry.title.toLocaleLowerCase().startsWith(needle)) return at;
  }
  return -1;
}
