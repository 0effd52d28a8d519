// Where the wireframes of a file are. In a Markdown page they are the bodies
// of its `vimora` fences, found by the parser's own rule (an opening line
// "```vimora" or "```vimora:Name", closed by a line of three backquotes alone);
// a plain wireframe file is wireframe text throughout, cut into pages at `---`
// lines.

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

/**
 * The page with every line outside its fences emptied: the wireframe text the
 * page holds, on the lines it holds it. A page without fences is left empty,
 * where the parser would read prose that starts with a keyword as wireframes.
 */
export function wireframeLines(text: string): string {
  const lines = text.split('\n');
  const kept = lines.map(() => '');
  for (const { open, close } of fencesOf(lines)) for (let i = open; i <= close; i++) kept[i] = lines[i]!;
  return kept.join('\n');
}

const PAGE_LINE = /^---(\s|$)/;
const COMPONENT_HEADER = /^\s*component\s/;

/**
 * The line of the file a parse error stands on, from 1. The parser counts
 * lines within the page or component body it was reading: the file line is
 * the one holding the error's source text at that distance from where a block
 * body or a component body starts. Undefined when no such line is found.
 */
export function fileLineOf(text: string, markdown: boolean, line: number, source: string): number | undefined {
  const lines = text.split('\n');
  const starts: number[] = [];
  if (markdown) {
    for (const { open } of fencesOf(lines)) starts.push(open + 1);
  } else {
    // A page's body starts at its first line that is not blank.
    for (let i = 0; i < lines.length; i++) {
      if (i > 0 && !PAGE_LINE.test(lines[i - 1]!)) continue;
      let start = i;
      while (start < lines.length && lines[start]!.trim() === '') start++;
      starts.push(start);
    }
  }
  for (let i = 0; i < lines.length; i++) if (COMPONENT_HEADER.test(lines[i]!)) starts.push(i + 1);
  const found = starts.map((start) => start + line - 1).filter((at) => lines[at] === source);
  return found.length > 0 ? Math.min(...found) + 1 : undefined;
}
