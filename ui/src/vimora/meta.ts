// The wireframe keys of a page's front matter: which files a page imports
// component definitions from. Only `vimora.import` is read; the rest of the
// front matter belongs to the page, not to the wireframes.

export interface WireframeMeta {
  vimora?: { import?: string | string[] };
}

const FENCE = /^---[ \t]*$/;

/** Drops a `#` comment that is outside single and double quotes. */
function stripComment(line: string): string {
  let quote: string | null = null;
  for (let i = 0; i < line.length; i++) {
    const c = line[i];
    if (quote) {
      if (c === quote) quote = null;
    } else if (c === '"' || c === "'") {
      quote = c;
    } else if (c === '#') {
      return line.slice(0, i);
    }
  }
  return line;
}

const indentOf = (line: string) => /^[ \t]*/.exec(line)![0].length;

function unquote(value: string): string {
  const v = value.trim();
  if (v.length >= 2 && (v[0] === '"' || v[0] === "'") && v[v.length - 1] === v[0]) return v.slice(1, -1);
  return v;
}

function importValue(value: string, following: string[], keyIndent: number): string | string[] {
  const v = value.trim();
  if (v.startsWith('[') && v.endsWith(']')) {
    const inner = v.slice(1, -1).trim();
    return inner === '' ? [] : inner.split(',').map(unquote);
  }
  if (v !== '') return unquote(v);
  const items: string[] = [];
  for (const line of following) {
    if (line.trim() === '') continue;
    if (indentOf(line) <= keyIndent) break;
    const item = /^[ \t]*-[ \t]+(.*)$/.exec(line) ?? /^[ \t]*-()$/.exec(line);
    if (!item) break;
    items.push(unquote(item[1]!));
  }
  return items;
}

/**
 * The lines inside a `---` … `---` block at the start of `text` and the text
 * after its closing line, or null when the text does not start with one.
 */
export function splitFrontMatter(text: string): { inner: string[]; body: string } | null {
  if (!text.startsWith('---')) return null;
  const lines = text.split('\n');
  if (!FENCE.test(lines[0]!.replace(/\r$/, ''))) return null;
  const close = lines.findIndex((l, i) => i > 0 && FENCE.test(l.replace(/\r$/, '')));
  if (close < 0) return null;
  return { inner: lines.slice(1, close).map((l) => l.replace(/\r$/, '')), body: lines.slice(close + 1).join('\n') };
}

/**
 * Splits `text` into its front matter's wireframe keys and the body after
 * the front matter. Without a `---` … `---` block at the start, `meta` is
 * empty and the body is the whole text.
 */
export function readWireframeMeta(text: string): { meta: WireframeMeta; body: string } {
  const front = splitFrontMatter(text);
  if (!front) return { meta: {}, body: text };
  const { body } = front;
  const inner = front.inner.map(stripComment);

  const keyAt = inner.findIndex((l) => /^[ \t]*vimora[ \t]*:/.test(l));
  if (keyAt < 0) return { meta: {}, body };
  const keyLine = inner[keyAt]!;
  if (keyLine.slice(keyLine.indexOf(':') + 1).trim() !== '') return { meta: {}, body };

  const keyIndent = indentOf(keyLine);
  const block: string[] = [];
  for (const line of inner.slice(keyAt + 1)) {
    if (line.trim() === '') {
      block.push(line);
      continue;
    }
    if (indentOf(line) <= keyIndent) break;
    block.push(line);
  }

  const vimora: NonNullable<WireframeMeta['vimora']> = {};
  block.forEach((line, i) => {
    const pair = /^([ \t]*)([A-Za-z0-9_-]+)[ \t]*:(.*)$/.exec(line);
    if (pair?.[2] === 'import') vimora.import = importValue(pair[3]!, block.slice(i + 1), pair[1]!.length);
  });
  return { meta: { vimora }, body };
}
