// A page's text: an optional byte-order mark, an optional front matter of flat
// `key: value` lines between "---" lines, then the Markdown body.

export interface PageText {
  /** Front-matter keys; a later line wins over an earlier one. */
  fields: Record<string, string>;
  body: string;
}

const FIELD = /^([A-Za-z0-9_-]+)[ \t]*:[ \t]*(.*)$/;

function fieldValue(raw: string): string {
  const v = raw.trim();
  if (v.length >= 2 && v.startsWith('"') && v.endsWith('"')) return v.slice(1, -1).replace(/\\(["\\])/g, '$1');
  if (v.length >= 2 && v.startsWith("'") && v.endsWith("'")) return v.slice(1, -1);
  return v;
}

/** Where a page's parts lie, as offsets into its text. */
export interface FrontMatterSpan {
  /** 1 when the text starts with a byte-order mark, else 0. */
  start: number;
  /** The inner lines: from just after the opening "---" to the newline before the closing "---". */
  innerStart: number;
  innerEnd: number;
  /** Where the body starts: after the closing "---" and one newline. */
  bodyStart: number;
}

/** The front matter block's place in `text`, or null when the page has none. */
export function locateFrontMatter(text: string): FrontMatterSpan | null {
  const start = text.startsWith('\uFEFF') ? 1 : 0;
  if (!text.startsWith('---', start)) return null;
  const close = text.indexOf('\n---', start + 3);
  if (close < 0) return null;
  let bodyStart = close + 4;
  if (text.startsWith('\r\n', bodyStart)) bodyStart += 2;
  else if (text.startsWith('\n', bodyStart)) bodyStart += 1;
  return { start, innerStart: start + 3, innerEnd: close, bodyStart };
}

/** The key a front-matter line sets and its value as written, or null for any other line. */
export function frontMatterLine(line: string): { key: string; value: string } | null {
  const m = FIELD.exec(line.replace(/\r$/, ''));
  return m ? { key: m[1]!, value: fieldValue(m[2]!) } : null;
}

export function splitFrontMatter(text: string): PageText {
  const span = locateFrontMatter(text);
  if (!span) return { fields: {}, body: text.startsWith('\uFEFF') ? text.slice(1) : text };
  const fields: Record<string, string> = Object.create(null);
  for (const line of text.slice(span.innerStart, span.innerEnd).trim().split('\n')) {
    const field = frontMatterLine(line);
    if (field) fields[field.key] = field.value;
  }
  return { fields, body: text.slice(span.bodyStart) };
}
