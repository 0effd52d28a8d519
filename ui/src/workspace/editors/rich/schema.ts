// The rich editor's document types: TipTap's starter kit with the
// application's settings, inline images, GitHub tables and task lists, and three atom
// blocks the round trip relies on: `vimoraBlock` (a wireframe
// fence), `conflictBlock` (a git conflict hunk) and `rawBlock` (Markdown the
// editor cannot represent, kept as its source and shown read-only).
//
// The atoms render a plain DOM here; their real views (the wireframe editor,
// the conflict view) are node views added later on top of the same node names and attributes.
import { Node, mergeAttributes, type AnyExtension } from '@tiptap/core';
import StarterKit from '@tiptap/starter-kit';
import Image from '@tiptap/extension-image';
import { TableKit } from '@tiptap/extension-table';
import { TaskItem, TaskList } from '@tiptap/extension-list';
import { Placeholder } from '@tiptap/extensions';

/** The text of a carrier element with one trailing newline removed. */
function carrierText(element: Element | null): string {
  const text = element?.textContent ?? '';
  return text.endsWith('\n') ? text.slice(0, -1) : text;
}

/** What a new wireframe block starts with. */
export const NEW_WIREFRAME = 'element button 40 40 120 36 "Save"';

declare module '@tiptap/core' {
  interface Commands<ReturnType> {
    vimoraBlock: {
      /** Inserts a wireframe block; by default one button. */
      insertVimoraBlock: (block?: { code?: string; name?: string | null }) => ReturnType;
    };
  }
}

/** A wireframe block: `<pre data-vimora-block data-name="…"><code>…</code></pre>`. */
export const VimoraBlock = Node.create({
  name: 'vimoraBlock',
  group: 'block',
  atom: true,
  selectable: true,
  draggable: false,
  addAttributes() {
    return {
      code: { default: '', parseHTML: (el) => carrierText(el.querySelector('code') ?? el), renderHTML: () => ({}) },
      name: { default: null, parseHTML: (el) => el.getAttribute('data-name') || null, renderHTML: () => ({}) },
    };
  },
  parseHTML() {
    return [{ tag: 'pre[data-vimora-block]', priority: 100 }];
  },
  addCommands() {
    return {
      insertVimoraBlock:
        ({ code = NEW_WIREFRAME, name = null }: { code?: string; name?: string | null } = {}) =>
        ({ commands }) =>
          commands.insertContent({ type: this.name, attrs: { code, name } }),
    };
  },
  renderHTML({ node, HTMLAttributes }) {
    const code = String(node.attrs.code ?? '');
    return [
      'pre',
      mergeAttributes(HTMLAttributes, { 'data-vimora-block': '', 'data-name': node.attrs.name ?? '' }),
      ['code', code + '\n'],
    ];
  },
});

/** A conflict block: `<div data-conflict-block><pre data-conflict-ours>…</pre><pre data-conflict-theirs>…</pre></div>`. */
export const ConflictBlock = Node.create({
  name: 'conflictBlock',
  group: 'block',
  atom: true,
  selectable: true,
  draggable: false,
  addAttributes() {
    return {
      ours: { default: '', parseHTML: (el) => carrierText(el.querySelector('pre[data-conflict-ours]')), renderHTML: () => ({}) },
      theirs: { default: '', parseHTML: (el) => carrierText(el.querySelector('pre[data-conflict-theirs]')), renderHTML: () => ({}) },
    };
  },
  parseHTML() {
    return [{ tag: 'div[data-conflict-block]', priority: 100 }];
  },
  renderHTML({ node, HTMLAttributes }) {
    return [
      'div',
      mergeAttributes(HTMLAttributes, { 'data-conflict-block': '' }),
      ['pre', { 'data-conflict-ours': '' }, String(node.attrs.ours ?? '') + '\n'],
      ['pre', { 'data-conflict-theirs': '' }, String(node.attrs.theirs ?? '') + '\n'],
    ];
  },
});

/**
 * Markdown the editor cannot represent (raw HTML blocks, reference
 * definitions, constructs it would lose), kept as its source text and shown
 * read-only: `<pre data-raw-block>source</pre>`.
 */
export const RawBlock = Node.create({
  name: 'rawBlock',
  group: 'block',
  atom: true,
  selectable: true,
  draggable: false,
  addAttributes() {
    return {
      source: { default: '', parseHTML: (el) => carrierText(el), renderHTML: () => ({}) },
    };
  },
  parseHTML() {
    return [{ tag: 'pre[data-raw-block]', priority: 100 }];
  },
  renderHTML({ node, HTMLAttributes }) {
    return [
      'pre',
      mergeAttributes(HTMLAttributes, { 'data-raw-block': '', class: 'raw-block', contenteditable: 'false' }),
      String(node.attrs.source ?? '') + '\n',
    ];
  },
});

/**
 * Inline image that also keeps the path written in the page (`data-rel-src`)
 * while `src` shows the file through its asset URL. "data:" sources are not
 * accepted.
 */
export const RichImage = Image.extend({
  addAttributes() {
    return {
      ...this.parent?.(),
      relSrc: {
        default: null,
        parseHTML: (el: HTMLElement) => el.getAttribute('data-rel-src'),
        renderHTML: (attrs: Record<string, unknown>) => (attrs.relSrc ? { 'data-rel-src': attrs.relSrc } : {}),
      },
    };
  },
}).configure({ inline: true, allowBase64: false });

export interface RichExtensionOptions {
  /** Text shown in an empty document; false leaves the placeholder out (headless use). */
  placeholder?: string | false;
  /** The conflict block with the view an editor shows it in. */
  conflictBlock?: AnyExtension;
  /** The wireframe block with the view an editor shows it in. */
  vimoraBlock?: AnyExtension;
}

export const PLACEHOLDER = 'Start writing…';

/** The rich editor's extension list. */
export function richExtensions(options: RichExtensionOptions = {}): AnyExtension[] {
  const placeholder = options.placeholder ?? PLACEHOLDER;
  const list: AnyExtension[] = [
    StarterKit.configure({
      heading: { levels: [1, 2, 3, 4, 5, 6] },
      codeBlock: { languageClassPrefix: 'language-' },
      link: { openOnClick: false, autolink: true, linkOnPaste: true, enableClickSelection: false },
      trailingNode: {},
    }),
    RichImage,
    TableKit.configure({ table: { resizable: false } }),
    TaskList,
    TaskItem.configure({ nested: true }),
    options.vimoraBlock ?? VimoraBlock,
    options.conflictBlock ?? ConflictBlock,
    RawBlock,
  ];
  if (placeholder !== false) list.push(Placeholder.configure({ placeholder }));
  return list;
}
