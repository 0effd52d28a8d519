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

const isSpace = (c: number) => (c <= 32 ? c === 32 || (c >= 9 && c <= 13) : c > 127 && /\s/.test(String.fromCharCode(c)));

/** A double-quoted run starting at `at`: its content, where it ends, and whether its closing quote came. */
function readQuoted(text: string, at: number): { value: string; end: number; closed: boolean } {
  let value = '';
  let i = at + 1;
  while (i < text.length) {
    const c = text[i]!;
    if (c === '"') return { value, end: i + 1, closed: true };
    const escaped = c === '\\' && i + 1 < text.length ? ESCAPES[text[i + 1]!] : undefined;
    value += escaped ?? c;
    i += escaped === undefined ? 1 : 2;
  }
  return { value, end: i, closed: false };
}

export function tokenize(text: string, from = 0): LintToken[] {
  const tokens: LintToken[] = [];
  let i = from;
  for (;;) {
    while (i < text.length && isSpace(text.charCodeAt(i))) i++;
    if (i >= text.length) return tokens;
    const start = i;
    let value = '';
    let unclosedAt: number | undefined;
    if (text[i] === '"') {
      const q = readQuoted(text, i);
      value = q.value;
      i = q.end;
      if (!q.closed) unclosedAt = start;
    } else {
      // Up to whitespace; a quote inside opens a segment whose content joins the value.
      while (i < text.length && !isSpace(text.charCodeAt(i))) {
        if (text[i] === '"') {
          const q = readQuoted(text, i);
          value += q.value;
          if (!q.closed) unclosedAt = i;
          i = q.end;
        } else {
          value += text[i];
          i++;
        }
      }
    }
    const token: LintToken = { value, quoted: text[start] === '"', start, end: i, raw: text.slice(start, i), closed: unclosedAt === undefined };
    if (unclosedAt !== undefined) token.unclosedAt = unclosedAt;
    tokens.push(token);
  }
}

// A keyword with anything attached (`row#main`, `element:`) is not a keyword.
const KEYWORD = new RegExp(`^(?:${STATEMENT_KEYWORDS.join('|')})(?![^\\s])`);

export function classifyLine(raw: string, number: number): ClassifiedLine {
  const indent = /^\s*/.exec(raw)![0];
  const text = raw.slice(indent.length).trimEnd();
  const line: ClassifiedLine = { number, raw, indent, text, kind: 'blank', tokens: [] };
  if (text === '') return line;
  if (text[0] === '#') return { ...line, kind: 'comment' };
  const keyword = KEYWORD.exec(text)?.[0] as StatementKeyword | undefined;
  if (keyword === undefined) return { ...line, kind: 'unknown' };
  line.kind = keyword;
  line.keyword = { value: keyword, quoted: false, start: 0, end: keyword.length, raw: keyword, closed: true };
  line.tokens = tokenize(text, keyword.length);
  const first = line.tokens[0];
  if (keyword === 'element' && first) {
    const name = first.value.split('#', 1)[0]!;
    // A written-out type stands where its name does; one with quotes in it spans its whole token.
    line.type = { name, start: first.start, end: first.raw === first.value ? first.start + name.length : first.end };
  }
  return line;
}

/** Every line of a text, split at LF (a CR before it belongs to the line break). */
export const classifyText = (text: string): ClassifiedLine[] => text.split(/\r?\n/).map((raw, i) => classifyLine(raw, i + 1));
