// What the link dialog starts with and what it does to the document.
import type { Editor } from '@tiptap/core';
import type { DocEntry } from '../../../platform/types';
import { treePathFrom } from '../../../read-view/links';
import { focusedChain } from './focusedChain';

/** Pages listed by the "Page" tab at most. */
export const PAGE_LIMIT = 80;

export interface LinkStart {
  /** The link under the selection, if any. */
  href: string;
  /** The selected text, block boundaries read as spaces. */
  label: string;
  tab: 'page' | 'url';
}

export function linkStart(editor: Editor): LinkStart {
  const { from, to } = editor.state.selection;
  const href = (editor.getAttributes('link').href as string | undefined) ?? '';
  const label = editor.state.doc.textBetween(from, to, ' ', ' ').trim();
  return { href, label, tab: /^[a-z]+:\/\//i.test(href) ? 'url' : 'page' };
}

/** Pages (not folders) whose title or path contains `query`, case-insensitively. */
export function matchingPages(docs: readonly DocEntry[], query: string): DocEntry[] {
  const q = query.trim().toLowerCase();
  const out: DocEntry[] = [];
  for (const d of docs) {
    if (d.is_dir) continue;
    if (q && !d.title.toLowerCase().includes(q) && !d.rel_path.toLowerCase().includes(q)) continue;
    out.push(d);
    if (out.length === PAGE_LIMIT) break;
  }
  return out;
}

/** The href that takes the read view from `pageRelPath` to `target`. */
export const pageHref = (pageRelPath: string, target: DocEntry) => treePathFrom(pageRelPath, target.rel_path);

/**
 * Selected text gets the link (a link it touches grows to the whole link);
 * without a selection, `text` (else the href) is inserted as linked text.
 */
export function applyLink(editor: Editor, href: string, text: string): void {
  if (!editor.state.selection.empty) {
    focusedChain(editor).extendMarkRange('link').setLink({ href }).run();
    return;
  }
  focusedChain(editor)
    .insertContent({ type: 'text', text: text || href, marks: [{ type: 'link', attrs: { href } }] })
    .run();
}

export function removeLink(editor: Editor): void {
  focusedChain(editor).extendMarkRange('link').unsetLink().run();
}
