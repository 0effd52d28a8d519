// The pages of a doc tree (its entries that are not folders), in tree order.
import type { DocEntry } from '../platform/types';

/** "index.md" when the tree has it, else the first page; null without pages. */
export function firstPage(docs: readonly DocEntry[]): DocEntry | null {
  return docs.find((d) => !d.is_dir && d.rel_path === 'index.md') ?? docs.find((d) => !d.is_dir) ?? null;
}

/** The pages before and after `relPath` in tree order. */
export function neighbours(docs: readonly DocEntry[], relPath: string): { prev: DocEntry | null; next: DocEntry | null } {
  const pages = docs.filter((d) => !d.is_dir);
  const at = pages.findIndex((d) => d.rel_path === relPath);
  if (at < 0) return { prev: null, next: null };
  return { prev: pages[at - 1] ?? null, next: pages[at + 1] ?? null };
}
