// Fitting text into a width: the line breaking, cutting and shrinking that
// text boxes use. Pure over a measuring function, so they run anywhere.

export type Measure = (text: string) => number;

export const ELLIPSIS = '…';

/** The largest k in 0…n with ok(k), given ok is true up to some k and false after. */
function largest(n: number, ok: (k: number) => boolean): number {
  let lo = 0;
  let hi = n;
  while (lo < hi) {
    const mid = Math.ceil((lo + hi) / 2);
    if (ok(mid)) lo = mid;
    else hi = mid - 1;
  }
  return lo;
}

/** The text in one line, cut with "…" when too wide; empty when "…" alone is too wide. */
export function ellipsize(text: string, width: number, measure: Measure): string {
  if (measure(text) <= width) return text;
  const room = width - measure(ELLIPSIS);
  if (room < 0) return '';
  const k = largest(text.length, (n) => measure(text.slice(0, n)) <= room);
  return text.slice(0, k).trimEnd() + ELLIPSIS;
}

/**
 * Lines filled greedily with words; newlines start paragraphs. When text is
 * left after `maxLines`, the last line is cut to fit with "…". A word wider
 * than the width stays whole.
 */
export function wrapLines(text: string, width: number, maxLines: number, measure: Measure): string[] {
  const lines: string[] = [];
  let truncated = false;
  for (const paragraph of text.split('\n')) {
    if (lines.length >= maxLines) {
      truncated = true;
      break;
    }
    let line = '';
    for (const word of paragraph.split(/\s+/).filter((w) => w !== '')) {
      const candidate = line === '' ? word : `${line} ${word}`;
      if (line === '' || measure(candidate) <= width) {
        line = candidate;
        continue;
      }
      if (lines.length === maxLines - 1) {
        truncated = true;
        break;
      }
      lines.push(line);
      line = word;
    }
    lines.push(line);
    if (truncated) break;
  }
  if (truncated && lines.length > 0) {
    const last = lines[lines.length - 1]!;
    const k = largest(last.length, (n) => measure(last.slice(0, n) + ELLIPSIS) <= width);
    lines[lines.length - 1] = last.slice(0, k).trimEnd() + ELLIPSIS;
  }
  return lines;
}

/**
 * The largest size from `min` to `size` at which the text fits, found by
 * bisection (at most 8 halvings, to within half a pixel) and rounded down.
 */
export function shrinkSize(size: number, min: number, fits: (size: number) => boolean): number {
  if (fits(size)) return size;
  const floor = Math.min(min, size);
  let lo = floor;
  let hi = size;
  for (let i = 0; i < 8 && hi - lo > 0.5; i++) {
    const mid = (lo + hi) / 2;
    if (fits(mid)) lo = mid;
    else hi = mid;
  }
  return Math.max(floor, Math.floor(lo));
}
