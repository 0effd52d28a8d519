// The rich editor's conversion without its view: a TipTap editor on the
// editor's extension list, filled by `openBody` and written by `writeBody`,
// with edits made as editor transactions. Used by the headless round-trip tool
// (ui/tools/roundtrip.ts), the tests and the benchmark. Needs a DOM (the
// browser's, happy-dom or jsdom).
import { Editor } from '@tiptap/core';
import type { Node as PMNode } from '@tiptap/pm/model';
import { richExtensions } from '../editors/rich/schema';
import { joinPage, loadDocument, openBody, splitPage, writeBody, type BodySources, type RoundTripContext } from './index';

export interface HeadlessPage {
  editor: Editor;
  ctx: RoundTripContext;
  head: string;
  sources: BodySources;
  /** The page text as the editor would save it now. */
  save(): string;
}

export interface HeadlessOptions {
  projectRoot?: string;
  relPath?: string;
}

/** Opens a page's text in a headless rich editor. Call `editor.destroy()` when done. */
export function openPage(text: string, options: HeadlessOptions = {}): HeadlessPage {
  const editor = new Editor({ element: document.createElement('div'), extensions: richExtensions({ placeholder: false }) });
  const ctx: RoundTripContext = {
    schema: editor.schema,
    projectRoot: options.projectRoot ?? '/project',
    relPath: options.relPath ?? 'page.md',
  };
  const { head, body } = splitPage(text);
  const { doc, sources } = openBody(body, ctx);
  loadDocument(editor, doc);
  return { editor, ctx, head, sources, save: () => joinPage(head, writeBody(editor.state.doc, sources, ctx)) };
}

/** Positions of the document's paragraphs in document order. */
export function paragraphPositions(doc: PMNode): { pos: number; node: PMNode }[] {
  const found: { pos: number; node: PMNode }[] = [];
  doc.descendants((node, pos) => {
    if (node.type.name === 'paragraph') found.push({ pos, node });
    return true;
  });
  return found;
}

/** Replaces the text of the nth paragraph (1-based) through an editor transaction; false when there is none. */
export function editParagraph(page: HeadlessPage, n: number, text: string): boolean {
  const { state, schema } = page.editor;
  const target = paragraphPositions(state.doc)[n - 1];
  if (!target) return false;
  const from = target.pos + 1;
  const to = from + target.node.content.size;
  const tr = text ? state.tr.replaceWith(from, to, schema.text(text)) : state.tr.delete(from, to);
  page.editor.view.dispatch(tr);
  return true;
}

/** The page text after opening it and saving, optionally after one paragraph edit. */
export function roundTripPage(text: string, options: HeadlessOptions & { edit?: { paragraph: number; text: string } } = {}): string {
  const page = openPage(text, options);
  try {
    if (options.edit && !editParagraph(page, options.edit.paragraph, options.edit.text)) {
      throw new RangeError(`the page has no paragraph ${options.edit.paragraph}`);
    }
    return page.save();
  } finally {
    page.editor.destroy();
  }
}
