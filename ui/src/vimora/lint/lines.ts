// Lines as the linter sees them. The linter never builds a document: each line
// is classified on its own, so half-written text and several mistakes at once
// are fine. Offsets are in the trimmed text (the line less its indent).
import { STATEMENT_KEYWORDS, type StatementKeyword } from '../vocabulary';

export interface LintToken {
  /** The text the parser would read: quotes removed, escapes resolved. */
  value: string;
  /** The token starts with a double quote. */
  quoted: boolean;
  start: number;
  end: number;
  raw: string;
  /** False when a quote was opened and the line ended first. */
  closed: boolean;
  /** Offset of the quote left open, when not closed. */
  unclosedAt?: number;
}

export type LineKind = 'blank' | 'comment' | 'unknown' | StatementKeyword;

export interface ClassifiedLine {
  /** From 1. */
  number: number;
  raw: string;
  indent: string;
  /** The line less its indent and trailing whitespace. */
  text: string;
  kind: LineKind;
  /** Statement lines only. */
  keyword?: LintToken;
  /** The tokens after the keyword; none on other lines. */
  tokens: LintToken[];
  /** `element` lines with a first token: its value up to any `#`, and where it is written. */
  type?: { name: string; start: number; end: number };
}

const ESCAPES: Readonly<Record<string, string>> = { '"': '"', '\\': '\\', n: '\n', t: '\t' };
const QUOTE = 34;
const BACKSLASH = 92;
const HASH = 35;

const isSpace = (c: number) => (c <= 32 ? c === 32 || (c >= 9 && c <= 13) : c > 127 && /\s/.test(String.fromCharCode(c)));

// Values are put together from slices between quotes and escapes: the linter
// reads every line of a long page on each pause in typing.

/** A double-quoted run starting at `at`: its content, where it ends, and whether its closing quote came. */
function readQuoted(text: string, at: number): { value: string; end: number; closed: boolean } {
  let value = '';
  let run = at + 1;
  for (let i = run; i < text.length; i++) {
    const c = text.charCodeAt(i);
    if (c === QUOTE) return { value: value + text.slice(run, i), end: i + 1, closed: true };
    const escaped = c === BACKSLASH ? ESCAPES[text.charAt(i + 1)] : undefined;
    if (escaped !== undefined) {
      value += text.slice(run, i) + escaped;
      run = ++i + 1;
    }
  }
  return { value: value + text.slice(run), end: text.length, closed: false };
}

export function tokenize(text: string, from = 0): LintToken[] {
  const tokens: LintToken[] = [];
  let i = from;
  for (;;) {
    while (i < text.length && isSpace(text.charCodeAt(i))) i++;
    if (i >= text.length) return tokens;
    const start = i;
    const quoted = text.charCodeAt(i) === QUOTE;
    let value: string | undefined;
    let unclosedAt = -1;
    let run = i;
    // Up to whitespace (a quoted token: up to its closing quote); a quote opens a segment whose content joins the value.
    while (i < text.length) {
      const c = text.charCodeAt(i);
      if (isSpace(c)) break;
      if (c !== QUOTE) {
        i++;
        continue;
      }
      const q = readQuoted(text, i);
      value = (value ?? '') + text.slice(run, i) + q.value;
      if (!q.closed) unclosedAt = i;
      run = i = q.end;
      if (quoted) break;
    }
    const raw = text.slice(start, i);
    // Without a quote the value is the token as written.
    value = value === undefined ? raw : value + text.slice(run, i);
    const token: LintToken = { value, quoted, start, end: i, raw, closed: unclosedAt < 0 };
    if (unclosedAt >= 0) token.unclosedAt = unclosedAt;
    tokens.push(token);
  }
}

// A keyword with anything attached (`row#main`, `element:`) is not a keyword.
const KEYWORD = new RegExp(`^(?:${STATEMENT_KEYWORDS.join('|')})(?![^\\s])`);

// Every keyword token is the same, wherever it stands.
const KEYWORD_TOKENS: ReadonlyMap<StatementKeyword, LintToken> = new Map(
  STATEMENT_KEYWORDS.map((k) => [k, Object.freeze({ value: k, quoted: false, start: 0, end: k.length, raw: k, closed: true })]),
);

export function classifyLine(raw: string, number: number): ClassifiedLine {
  let from = 0;
  while (from < raw.length && isSpace(raw.charCodeAt(from))) from++;
  let to = raw.length;
  while (to > from && isSpace(raw.charCodeAt(to - 1))) to--;
  const text = raw.slice(from, to);
  const line: ClassifiedLine = { number, raw, indent: raw.slice(0, from), text, kind: 'blank', tokens: [] };
  if (text === '') return line;
  if (text.charCodeAt(0) === HASH) {
    line.kind = 'comment';
    return line;
  }
  const keyword = KEYWORD.exec(text)?.[0] as StatementKeyword | undefined;
  if (keyword === undefined) {
    line.kind = 'unknown';
    return line;
  }
  line.kind = keyword;
  line.keyword = KEYWORD_TOKENS.get(keyword);
  line.tokens = tokenize(text, keyword.length);
  const first = line.tokens[0];
  if (keyword === 'element' && first) {
    const name = first.value.split('#', 1)[0]!;
    // A written-out type stands where its name does; one with quotes in it spans its whole token.
    line.type = { name, start: first.start, end: first.raw === first.value ? first.start + name.length : first.end };
  }
  return line;
}

/**
 * Each line of a text, classified, in order; lines end at LF (a CR before it
 * belongs to the line break). A line is dropped once visited, so a long text
 * leaves little behind for the collector.
 */
export function forEachLine(text: string, visit: (line: ClassifiedLine) => void): void {
  for (let at = 0, number = 1; ; number++) {
    const lf = text.indexOf('\n', at);
    const end = lf < 0 ? text.length : lf > at && text.charCodeAt(lf - 1) === 13 ? lf - 1 : lf;
    visit(classifyLine(text.slice(at, end), number));
    if (lf < 0) return;
    at = lf + 1;
  }
}
