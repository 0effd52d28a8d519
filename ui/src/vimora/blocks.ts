// Where the wireframe text of a page is: the bodies of `vimora` fences, or,
// when there is no fence, the bare text cut into pages at `---` lines.
import { isStatementKeyword } from './vocabulary';

export interface Block {
  /** The page name written with the block; absent when none was. */
  name?: string;
  body: string;
}

const FENCE_OPEN = /^```vimora(?::(.*))?$/;
// A fence closes only at a line of its own, so three backquotes inside a
// label never end a block early.
const isFenceClose = (line: string) => line === '```' || line === '```\r';
const SEPARATOR = /^---(\s.*)?$/;

function fencedBlocks(lines: string[]): Block[] {
  const blocks: Block[] = [];
  for (let i = 0; i < lines.length; i++) {
    const open = FENCE_OPEN.exec(lines[i]!);
    if (!open) continue;
    let close = i + 1;
    while (close < lines.length && !isFenceClose(lines[close]!)) close++;
    if (close >= lines.length) break;
    const name = open[1]?.trim();
    blocks.push({ ...(name ? { name } : {}), body: lines.slice(i + 1, close).join('\n') });
    i = close;
  }
  return blocks;
}

const firstWord = (line: string) => /^[^\s#]*/.exec(line)![0];

/** Whether bare text reads as wireframe text at all. */
function looksLikeVimora(lines: string[]): boolean {
  const first = lines.map((l) => l.trim()).find((l) => l !== '' && !l.startsWith('#'));
  return first !== undefined && (first.startsWith('---') || isStatementKeyword(firstWord(first)));
}

function bareBlocks(lines: string[]): Block[] {
  if (!looksLikeVimora(lines)) return [];
  const blocks: { name?: string; lines: string[] }[] = [{ lines: [] }];
  for (const line of lines) {
    const separator = SEPARATOR.exec(line);
    if (separator) {
      const name = separator[1]?.trim();
      blocks.push({ ...(name ? { name } : {}), lines: [] });
      continue;
    }
    const block = blocks[blocks.length - 1]!;
    if (block.lines.length > 0 || line.trim() !== '') block.lines.push(line);
  }
  return blocks.map(({ name, lines }) => ({ ...(name !== undefined ? { name } : {}), body: lines.join('\n') }));
}

/** The blocks of `text`: its `vimora` fences when it has any, else its bare pages. */
export function extractBlocks(text: string): Block[] {
  const lines = text.split('\n');
  const fenced = fencedBlocks(lines);
  return fenced.length > 0 ? fenced : bareBlocks(lines);
}
