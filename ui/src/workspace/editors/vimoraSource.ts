// Wireframes in the source editor: `vimora` fences get the wireframe colours,
// and the whole page is linted 300 ms after the last change, each issue a
// diagnostic with its one-click fix. By keyboard, F8 and Shift+F8 go to the
// next and previous issue and show it, Ctrl+. runs the fix of the issue at the
// cursor. (The library's list of issues is left out: its rows nest their fix
// buttons inside options, which screen readers cannot reach.)
import { HighlightStyle, StreamLanguage, syntaxHighlighting } from '@codemirror/language';
import { forEachDiagnostic, linter, lintGutter, nextDiagnostic, previousDiagnostic, type Diagnostic } from '@codemirror/lint';
import type { Text } from '@codemirror/state';
import { EditorView, keymap, type Command } from '@codemirror/view';
import { tags } from '@lezer/highlight';
import { lintVimora, type LintFix } from '../../vimora/lint';
import { isStatementKeyword } from '../../vimora/vocabulary';
import type { SourceLanguageSupport } from './sourceSetup';

export const vimoraLanguage = StreamLanguage.define<null>({
  name: 'vimora',
  token(stream) {
    if (stream.eatSpace()) return null;
    // A comment is a whole line: further on, `#` joins an id to its type.
    if (stream.peek() === '#' && stream.string.slice(0, stream.pos).trim() === '') {
      stream.skipToEnd();
      return 'comment';
    }
    if (stream.match(/^"(?:[^"\\]|\\.?)*"?/)) return 'string';
    if (stream.match(/^-?\d+(?:\.\d+)?/)) return 'number';
    if (stream.match(/^[A-Za-z_][\w-]*/)) {
      if (isStatementKeyword(stream.current())) return 'keyword';
      return stream.peek() === '=' ? 'propertyName' : 'variableName';
    }
    if (stream.eat(/[=#]/)) return 'operator';
    stream.next();
    return null;
  },
  languageData: { commentTokens: { line: '#' } },
});

/**
 * The wireframe palette; Markdown headings share the keyword colour. Comments
 * are as dark (light) as text may be and still read on the editor's ground
 * (4.5:1): the paler greys of the first palette did not.
 */
export const VIMORA_COLOURS = {
  keyword: { light: '#1a5590', dark: '#7dd3fc' },
  string: { light: '#047857', dark: '#86efac' },
  number: { light: '#b45309', dark: '#fbbf24' },
  comment: { light: '#64748b', dark: '#a1a1aa' },
  propertyName: { light: '#7c3aed', dark: '#c4b5fd' },
  variableName: { light: '#1e293b', dark: '#e4e4e7' },
  operator: { light: '#475569', dark: '#a1a1aa' },
} as const;

const vimoraColours = (theme: 'light' | 'dark') =>
  HighlightStyle.define(
    [
      { tag: tags.keyword, color: VIMORA_COLOURS.keyword[theme], fontWeight: '600' },
      { tag: tags.string, color: VIMORA_COLOURS.string[theme] },
      { tag: tags.number, color: VIMORA_COLOURS.number[theme] },
      { tag: tags.comment, color: VIMORA_COLOURS.comment[theme], fontStyle: 'italic' },
      { tag: tags.propertyName, color: VIMORA_COLOURS.propertyName[theme] },
      { tag: tags.variableName, color: VIMORA_COLOURS.variableName[theme] },
      { tag: tags.operator, color: VIMORA_COLOURS.operator[theme] },
    ],
    { themeType: theme, scope: vimoraLanguage },
  );

/** Writes the fix's line, unless the text moved on and the line is gone or already fixed. */
function applyFix(view: EditorView, fix: LintFix): void {
  const { doc } = view.state;
  if (fix.line <= doc.lines) {
    const line = doc.line(fix.line);
    if (line.text !== fix.newLine) view.dispatch({ changes: { from: line.from, to: line.to, insert: fix.newLine } });
  }
  view.focus();
}

/** Every lint issue of the text as a diagnostic on its line; an empty range covers one character. */
export function vimoraDiagnostics(doc: Text): Diagnostic[] {
  return lintVimora(doc.toString()).map((issue) => {
    const line = doc.line(issue.line);
    let from = Math.min(line.from + issue.column - 1, line.to);
    let to = Math.min(line.from + Math.max(issue.column, issue.endColumn) - 1, line.to);
    if (from === to) {
      if (to < line.to) to++;
      else if (from > line.from) from--;
    }
    const { fix } = issue;
    const diagnostic: Diagnostic = { from, to, severity: issue.severity, message: issue.message, source: `vimora/${issue.rule}` };
    if (fix) diagnostic.actions = [{ name: fix.label, apply: (view) => applyFix(view, fix) }];
    return diagnostic;
  });
}

/** Runs the fix of the first issue that holds the cursor. */
export const fixAtCursor: Command = (view) => {
  const { head } = view.state.selection.main;
  let fix: (() => void) | undefined;
  forEachDiagnostic(view.state, (d, from, to) => {
    const action = d.actions?.[0];
    if (!fix && action && from <= head && head <= to) fix = () => action.apply(view, from, to);
  });
  fix?.();
  return fix !== undefined;
};

export const LINT_DELAY_MS = 300;

// The gutter shows only its markers; an issue opens as a box near its line, not a band across the window.
const issueLayout = EditorView.theme({
  '.cm-gutters': { backgroundColor: 'transparent', border: 'none' },
  '.cm-tooltip-lint': { maxWidth: 'min(32rem, 90vw)' },
});

export const vimoraSource: SourceLanguageSupport = {
  fences: new Map([['vimora', vimoraLanguage]]),
  extensions: [
    syntaxHighlighting(vimoraColours('light')),
    syntaxHighlighting(vimoraColours('dark')),
    lintGutter(),
    issueLayout,
    linter((view) => vimoraDiagnostics(view.state.doc), { delay: LINT_DELAY_MS }),
    keymap.of([
      { key: 'F8', run: nextDiagnostic, shift: previousDiagnostic },
      { key: 'Mod-.', run: fixAtCursor, preventDefault: true },
    ]),
  ],
};
