// The Markdown round trip of the rich editor. The API the editor uses:
//
//   const { head, body } = splitPage(pageText);          // verbatim head, Markdown body
//   const { doc, sources } = openBody(body, ctx);        // editor document + where its blocks came from
//   loadDocument(editor, doc);                           // fresh state, fresh undo history
//   …on every change:
//   const newBody = writeBody(editor.state.doc, sources, ctx);
//   const draft = joinPage(head, newBody);               // (or the properties writer's head)
//
// `ctx` = { schema: editor.schema, projectRoot, relPath }. Keep `sources` with the document it came from: it is
// only valid for documents derived from that `doc` by transactions. Opening
// and writing without an edit gives the body back byte for byte; an edited
// block is written by the writing rules and the blocks around it keep their
// bytes. An image still uploading keeps its temporary address, which the
// workspace replaces in the draft when the upload ends; images and links
// inserted in the editor use `treePathFrom` (docs-root path → path from the
// page's folder).
import { EditorState } from '@tiptap/pm/state';
import type { Node as PMNode } from '@tiptap/pm/model';
import type { EditorView } from '@tiptap/pm/view';

export { splitPage, joinPage, type PageParts } from './page';
export { adoptBody, openBody, type OpenedBody } from './read';
export { writeBody, writeNode } from './write';
export { assetUrlDocPath } from './paths';
export type { BodySources, RoundTripContext } from './types';

/**
 * Replaces the editor's document by `doc` (from `openBody`) without a
 * transaction: nothing is reported as a change and the undo history starts
 * afresh. The node objects stay the ones `sources` knows.
 */
export function loadDocument(editor: { view: EditorView; state: EditorState }, doc: PMNode): void {
  editor.view.updateState(EditorState.create({ doc, plugins: editor.state.plugins }));
}
