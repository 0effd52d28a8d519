import { describe, expect, it } from 'vitest';
import type { DocEntry } from '../platform/types';
import { pathsAfterMove, rekeyDrafts } from './drafts';

const list = (...paths: string[]): DocEntry[] =>
  paths.map((p) => ({
    id: p.replace(/\.md$|\/$/, ''),
    rel_path: p,
    title: p,
    icon: null,
    depth: p.split('/').length - 1,
    parent_id: null,
    is_dir: p.endsWith('/'),
  }));

describe('drafts after a move', () => {
  it('follow the moved page, its sub-pages and the siblings renumbered on both sides', () => {
    // 03-c moves into the top of 01-a's sub-pages; b and c's old neighbours close the gap.
    const before = list('index.md', '01-a.md', '01-a/01-a1.md', '02-b.md', '03-c.md', '03-c/01-c1.md', '04-d.md');
    const after = list('index.md', '01-a.md', '01-a/01-c.md', '01-a/01-c/01-c1.md', '01-a/02-a1.md', '02-b.md', '03-d.md');
    const moves = pathsAfterMove(before, after, '03-c.md', '01-a/01-c.md');
    const drafts = new Map([
      ['04-d.md', 'd draft'],
      ['03-c/01-c1.md', 'c1 draft'],
      ['01-a/01-a1.md', 'a1 draft'],
      ['03-c.md', 'c draft'],
      ['index.md', 'index draft'],
    ]);
    expect([...rekeyDrafts(drafts, moves)]).toEqual([
      ['03-d.md', 'd draft'],
      ['01-a/01-c/01-c1.md', 'c1 draft'],
      ['01-a/02-a1.md', 'a1 draft'],
      ['01-a/01-c.md', 'c draft'],
      ['index.md', 'index draft'],
    ]);
  });

  it('keep pages of the same name apart by their order, and move a page out of a renumbered parent', () => {
    // Two "notes" pages; the sub-page of 02-b moves to the top, so 02-b itself becomes 03-b.
    const before = list('01-notes.md', '02-b.md', '02-b/01-x.md', '02-b/02-y.md', '03-notes.md');
    const after = list('01-x.md', '02-notes.md', '03-b.md', '03-b/01-y.md', '04-notes.md');
    const moves = pathsAfterMove(before, after, '02-b/01-x.md', '01-x.md');
    expect(Object.fromEntries(moves)).toEqual({
      '01-notes.md': '02-notes.md',
      '02-b.md': '03-b.md',
      '02-b/01-x.md': '01-x.md',
      '02-b/02-y.md': '03-b/01-y.md',
      '03-notes.md': '04-notes.md',
    });
  });
});
