import type { Node as PMNode, Schema } from '@tiptap/pm/model';

/** What the conversions need to know about the page and the editor. */
export interface RoundTripContext {
  /** The editor's schema (`editor.schema`): documents are built with it. */
  schema: Schema;
  projectRoot: string;
  /** The page's path relative to the docs root ("guide/intro.md"). */
  relPath: string;
  /** Document used to build DOM nodes; defaults to the global one. */
  document?: Document;
}

/**
 * Where the document's top-level blocks came from. Kept by the editor next to
 * its document; ProseMirror keeps an untouched node as the same object across
 * transactions, so an original node is found again by identity.
 */
export interface BodySources {
  /** Original top-level node → its index in `raws`. */
  index: WeakMap<PMNode, number>;
  /** The original top-level nodes, by index (a node equal to one of them, e.g. after undo, is written as its source). */
  nodes: PMNode[];
  /** Each original block's text, without the newlines after it. */
  raws: string[];
  /** gaps[i]: the text between block i and block i + 1 (the last one: up to the end of the body). */
  gaps: string[];
  /** Text before the first block (leading blank lines). */
  leading: string;
  /** Line ending of the body ("\r\n" when its first line ends so). */
  eol: '\n' | '\r\n';
}
