// Git conflict hunks in page text. No Markdown library here: the workspace checks
// a page for leftover hunks without loading the editors.

export interface ConflictHunk {
  raw: string;
  ours: string;
  /** The three-way base section's lines (after "|||||||"), null for a two-way hunk. */
  base: string | null;
  theirs: string;
}

/**
 * A conflict hunk at the start of `src`: a line beginning with seven "<", the
 * ours lines up to a line beginning with seven "|" (a three-way base section,
 * not part of ours) or a line that is exactly seven "=", then the theirs lines
 * up to a line beginning with seven ">". Null when `src` does not start with
 * a complete hunk.
 */
export function matchConflict(src: string): ConflictHunk | null {
  if (!src.startsWith('<<<<<<<')) return null;
  let at = src.indexOf('\n');
  if (at < 0) return null;
  at += 1;
  const ours: string[] = [];
  const theirs: string[] = [];
  let base: string[] | null = null;
  let side: 'ours' | 'base' | 'theirs' = 'ours';
  while (at <= src.length) {
    const nl = src.indexOf('\n', at);
    const end = nl < 0 ? src.length : nl;
    const line = src.slice(at, end);
    if (side === 'theirs' && line.startsWith('>>>>>>>')) {
      const rawEnd = nl < 0 ? src.length : nl + 1;
      return { raw: src.slice(0, rawEnd), ours: ours.join('\n'), base: base && base.join('\n'), theirs: theirs.join('\n') };
    }
    if (line === '=======' && side !== 'theirs') side = 'theirs';
    else if (side === 'ours' && line.startsWith('|||||||')) {
      side = 'base';
      base = [];
    } else if (side === 'ours') ours.push(line);
    else if (side === 'base') base!.push(line);
    else theirs.push(line);
    if (nl < 0) break;
    at = nl + 1;
  }
  return null;
}

/**
 * The complete conflict hunks in `text`, inside code or not: a page that holds
 * any must not be staged as resolved.
 */
export function countConflictHunks(text: string): number {
  let n = 0;
  for (let at = text.indexOf('<<<<<<<'); at >= 0; at = text.indexOf('<<<<<<<', at + 1)) {
    if (at !== 0 && text[at - 1] !== '\n') continue;
    const hunk = matchConflict(text.slice(at));
    if (!hunk) continue;
    n++;
    at += hunk.raw.length - 1;
  }
  return n;
}
