// Tokens of one statement line, and the number rules shared by the parser
// and the writer.

export interface Token {
  /** The text with quotes removed and escapes resolved. */
  value: string;
  /** Whether the token is a quoted string (not a word with a quoted part). */
  quoted: boolean;
  /** The token as written. */
  raw: string;
}

const ESCAPES: Readonly<Record<string, string>> = { '"': '"', '\\': '\\', n: '\n', t: '\t' };
const isSeparator = (c: string | undefined) => c === ' ' || c === '\t';

/** Reads a quoted run opening at `start`; an unclosed one runs to the end of the line. */
function readQuoted(line: string, start: number): { value: string; end: number } {
  let value = '';
  let i = start + 1;
  while (i < line.length) {
    const c = line[i]!;
    if (c === '"') return { value, end: i + 1 };
    if (c === '\\' && i + 1 < line.length) {
      const escaped = ESCAPES[line[i + 1]!];
      if (escaped !== undefined) {
        value += escaped;
        i += 2;
        continue;
      }
    }
    value += c;
    i++;
  }
  return { value, end: i };
}

/** Splits a trimmed line into tokens at spaces and tabs. */
export function tokenize(line: string): Token[] {
  const tokens: Token[] = [];
  let i = 0;
  while (i < line.length) {
    if (isSeparator(line[i])) {
      i++;
      continue;
    }
    const start = i;
    if (line[i] === '"') {
      const { value, end } = readQuoted(line, i);
      tokens.push({ value, quoted: true, raw: line.slice(start, end) });
      i = end;
      continue;
    }
    let value = '';
    while (i < line.length && !isSeparator(line[i])) {
      if (line[i] === '"') {
        const part = readQuoted(line, i);
        value += part.value;
        i = part.end;
      } else {
        value += line[i];
        i++;
      }
    }
    tokens.push({ value, quoted: false, raw: line.slice(start, i) });
  }
  return tokens;
}

/** The statement keyword of a first token: the text before any `#`. */
export const keywordOf = (token: Token): string => token.value.split('#', 1)[0]!;

/** An attribute value: a number when the text reads as one, else the text. */
export function toAttrValue(text: string): number | string {
  if (text.trim() === '') return text;
  const n = Number(text);
  return Number.isNaN(n) ? text : n;
}

/** Whether `text` would come back from the parser as a number. */
export const readsAsNumber = (text: string): boolean => typeof toAttrValue(text) === 'number';

/** A number as the writer puts it; `-0` keeps its sign so it reads back the same. */
export const numberText = (n: number): string => (Object.is(n, -0) ? '-0' : String(n));
