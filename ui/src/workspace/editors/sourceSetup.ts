// The source editor's CodeMirror configuration: Markdown with the GitHub
// extensions, the editing helpers it keeps on, its keys, and its look in both
// themes. Autocompletion, line numbers, folding and the active-line highlight
// stay off: it is a writing surface, not a code editor.
import { closeBrackets, closeBracketsKeymap } from '@codemirror/autocomplete';
import { defaultKeymap, history, historyKeymap } from '@codemirror/commands';
import { markdown, markdownLanguage } from '@codemirror/lang-markdown';
import { bracketMatching, HighlightStyle, indentOnInput, syntaxHighlighting, type Language } from '@codemirror/language';
import { searchKeymap } from '@codemirror/search';
import { EditorState, Prec, type Extension } from '@codemirror/state';
import { drawSelection, dropCursor, EditorView, keymap } from '@codemirror/view';
import { tags } from '@lezer/highlight';
import { VIMORA_COLOURS } from './vimoraSource';

/**
 * Languages for fenced blocks, by the first word of the info string, and what
 * they add to the editor (token colours, lint). The wireframe language plugs in
 * here; a fence whose word has no language stays plain text.
 */
export interface SourceLanguageSupport {
  fences: ReadonlyMap<string, Language>;
  extensions: readonly Extension[];
}

export const plainFences: SourceLanguageSupport = { fences: new Map(), extensions: [] };

/** "vimora:Login" and "vimora title" both name "vimora". */
export const fenceWord = (info: string) => info.trim().split(/[\s:]/, 1)[0]!;

// Markdown takes its colours from the wireframe palette, so both languages read
// as one page: headings and links the keyword colour, code the string colour,
// marks and meta the comment grey.
const KEYWORD = VIMORA_COLOURS.keyword;
const MUTED = VIMORA_COLOURS.comment;
const CODE = VIMORA_COLOURS.string;

const markdownColours = (theme: 'light' | 'dark') =>
  HighlightStyle.define(
    [
      { tag: tags.heading, color: KEYWORD[theme], fontWeight: '700' },
      { tag: tags.strong, fontWeight: '700' },
      { tag: tags.emphasis, fontStyle: 'italic' },
      { tag: tags.strikethrough, textDecoration: 'line-through' },
      { tag: [tags.link, tags.url], color: KEYWORD[theme] },
      { tag: tags.monospace, color: CODE[theme] },
      { tag: [tags.processingInstruction, tags.meta, tags.quote, tags.contentSeparator, tags.comment], color: MUTED[theme] },
    ],
    // Inside a wireframe fence its own colours apply alone.
    { themeType: theme, scope: markdownLanguage },
  );

const MONO = 'ui-monospace, SFMono-Regular, "SF Mono", Menlo, Consolas, monospace';

const layout = EditorView.theme({
  '&': { fontSize: '14px', backgroundColor: 'transparent', minHeight: '100%' },
  '&.cm-focused': { outline: 'none' },
  '.cm-scroller': { fontFamily: MONO, lineHeight: '1.55' },
  '.cm-content': { maxWidth: '48rem', margin: '0 auto', padding: '1.5rem 2rem', boxSizing: 'content-box' },
});

/** The editor's base colours for one theme (cursor, selection, search panel). */
export function themeFor(theme: 'light' | 'dark'): Extension {
  const dark = theme === 'dark';
  return EditorView.theme(
    {
      '&': { color: dark ? '#f4f4f5' : '#18181b' },
      '.cm-cursor, .cm-dropCursor': { borderLeftColor: dark ? '#f4f4f5' : '#18181b' },
      '&.cm-focused > .cm-scroller > .cm-selectionLayer .cm-selectionBackground, .cm-selectionBackground, ::selection': {
        backgroundColor: dark ? '#0c4a6e' : '#bae6fd',
      },
      '.cm-matchingBracket': { backgroundColor: dark ? '#3f3f46' : '#e4e4e7', outline: 'none' },
      '.cm-panels': { backgroundColor: dark ? '#18181b' : '#fafafa', color: 'inherit' },
      // Wireframe issues: every text of the tooltip readable on its ground.
      '.cm-tooltip': { backgroundColor: dark ? '#27272a' : '#ffffff', color: dark ? '#f4f4f5' : '#18181b', borderColor: dark ? '#52525b' : '#d4d4d8' },
      '.cm-diagnosticSource': { opacity: '1', color: dark ? '#a1a1aa' : '#52525b' },
    },
    { dark },
  );
}

export interface SourceSetup {
  /** The whole new text after each change the user made. */
  onChange: (text: string) => void;
  onSave: () => void;
  language: SourceLanguageSupport;
}

/** Everything but the theme, which the editor switches in place. */
export function sourceExtensions({ onChange, onSave, language }: SourceSetup): Extension[] {
  return [
    markdown({
      base: markdownLanguage,
      codeLanguages: (info) => language.fences.get(fenceWord(info)) ?? null,
      completeHTMLTags: false,
    }),
    ...language.extensions,
    syntaxHighlighting(markdownColours('light')),
    syntaxHighlighting(markdownColours('dark')),
    history(),
    drawSelection(),
    dropCursor(),
    EditorState.allowMultipleSelections.of(true),
    EditorState.tabSize.of(2),
    indentOnInput(),
    bracketMatching(),
    closeBrackets(),
    EditorView.lineWrapping,
    layout,
    EditorView.contentAttributes.of({ 'aria-label': 'Markdown source', spellcheck: 'false' }),
    // Saving wins over anything else bound to the key while the editor has focus.
    Prec.highest(keymap.of([{ key: 'Mod-s', preventDefault: true, run: () => (onSave(), true) }])),
    keymap.of([...closeBracketsKeymap, ...defaultKeymap, ...searchKeymap, ...historyKeymap]),
    EditorView.updateListener.of((update) => {
      if (update.docChanged) onChange(update.state.doc.toString());
    }),
  ];
}
