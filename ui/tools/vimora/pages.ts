// Where the wireframes of a Markdown page are: the bodies of its `vimora`
// fences, found by the parser's own rule (an opening line "```vimora" or
// "```vimora:Name", closed by a line of three backquotes alone).

export interface Fence {
  /** Line index of the opening line; the body is the lines strictly between it and `close`. */
  open: number;
  close: number;
}

const FENCE_OPEN = /^```vimora(?::.*)?$/;
const isFenceClose = (line: string) => line === '```' || line === '```\r';

export function fencesOf(lines: readonly string[]): Fence[] {
  const fences: Fence[] = [];
  for (let open = 0; open < lines.length; open++) {
    if (!FENCE_OPEN.test(lines[open]!)) continue;
    let close = open + 1;
    while (close < lines.length && !isFenceClose(lines[close]!)) close++;
    if (close >= lines.length) break;
    fences.push({ open, close });
    open = close;
  }
  return fences;
}

/** The page with every line outside the fence bodies emptied, so line numbers stay those of the page. */
export function wireframeLines(text: string): string {
  const lines = text.split('\n');
  const kept = lines.map(() => '');
  for (const { open, close } of fencesOf(lines)) for (let i = open + 1; i < close; i++) kept[i] = lines[i]!;
  return kept.join('\n');
}
