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

export function splitFrontMatter(text: string): PageText {
  const t = text.startsWith('\uFEFF') ? text.slice(1) : text;
  if (!t.startsWith('---')) return { fields: {}, body: t };
  const close = t.indexOf('\n---', 3);
  if (close < 0) return { fields: {}, body: t };
  const fields: Record<string, string> = Object.create(null);
  for (const line of t.slice(3, close).trim().split('\n')) {
    const m = FIELD.exec(line.replace(/\r$/, ''));
    if (m) fields[m[1]!] = fieldValue(m[2]!);
  }
  return { fields, body: t.slice(close + 4).replace(/^\r?\n/, '') };
}
