// Wireframes in the source editor: `vimora` fences get the wireframe colours,
// and the whole page is linted 300 ms after the last change, each issue a
// diagnostic with its one-click fix. Ctrl+Shift+M opens the list of issues,
// where a fix runs by its underlined letter.
import { HighlightStyle, StreamLanguage, syntaxHighlighting } from '@codemirror/language';
import { linter, lintGutter, lintKeymap, type Diagnostic } from '@codemirror/lint';
import type { Text } from '@codemirror/state';
import { keymap, type EditorView } from '@codemirror/view';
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

/** The wireframe palette; Markdown headings share the keyword colour. */
export const VIMORA_COLOURS = {
  keyword: { light: '#1a5590', dark: '#7dd3fc' },
  string: { light: '#047857', dark: '#86efac' },
  number: { light: '#b45309', dark: '#fbbf24' },
  comment: { light: '#94a3b8', dark: '#71717a' },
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

export const LINT_DELAY_MS = 300;

export const vimoraSource: SourceLanguageSupport = {
  fences: new Map([['vimora', vimoraLanguage]]),
  extensions: [
    syntaxHighlighting(vimoraColours('light')),
    syntaxHighlighting(vimoraColours('dark')),
    lintGutter(),
    linter((view) => vimoraDiagnostics(view.state.doc), { delay: LINT_DELAY_MS }),
    keymap.of(lintKeymap),
  ],
};
