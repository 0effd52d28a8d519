import { describe, expect, it } from 'vitest';
import type { DocEntry } from '../../platform/types';
import { gitStatus } from '../gitStatus';
import { dropRefused, dropZone, moveRequest } from './drop';
import { exampleFileName } from './fileName';
import { buildTree, rowStatus } from './tree';

const page = (id: string, rel: string, parent: string | null = null, depth = 0): DocEntry => ({
  id, rel_path: rel, title: id, icon: null, depth, parent_id: parent, is_dir: false,
});
const folder = (id: string, rel: string, parent: string | null = null, depth = 0): DocEntry => ({
  ...page(id, rel, parent, depth), is_dir: true,
});

// index, a, b (with sub-page b1), c; folder guide/ with g1 and g1's sub-page g1a, and folder guide/deep/ with d1.
const DOCS: DocEntry[] = [
  page('index', 'index.md'),
  page('a', '01-a.md'),
  page('b', '02-b.md'),
  page('b1', '02-b/01-b1.md', 'b', 1),
  page('c', '03-c.md'),
  folder('guide', 'guide/'),
  page('g1', 'guide/01-g1.md', 'guide', 1),
  page('g1a', 'guide/01-g1/01-g1a.md', 'g1', 2),
  folder('deep', 'guide/deep/', 'guide', 1),
  page('d1', 'guide/deep/01-d1.md', 'deep', 2),
];
const byId = new Map(DOCS.map((d) => [d.id, d]));
const at = (id: string) => byId.get(id)!;

describe('gitStatus', () => {
  it.each([
    ['??', 'untracked', 'Untracked'],
    ['A ', 'added', 'Added'],
    ['AM', 'added', 'Added'],
    [' D', 'deleted', 'Deleted'],
    ['R ', 'renamed', 'Renamed'],
    [' M', 'modified', 'Modified'],
    ['UU', 'other', 'UU'],
    ['  ', 'other', 'Changed'],
  ])('%j is %s', (code, kind, label) => {
    expect(gitStatus(code)).toEqual({ kind, label });
  });
});

describe('the tree', () => {
  it('nests entries under their parent in list order; an unknown parent makes a root', () => {
    const tree = buildTree([...DOCS, page('orphan', 'x/01-o.md', 'gone', 1)]);
    expect(tree.map((n) => n.entry.id)).toEqual(['index', 'a', 'b', 'c', 'guide', 'orphan']);
    expect(tree[4]!.children.map((n) => n.entry.id)).toEqual(['g1', 'deep']);
  });

  it.each([
    ['its first page, in order, into sub-folders', [['guide/deep/01-d1.md', ' M'], ['02-b.md', 'A ']], ' M'],
    ['no dot for a change in a sub-page of one of its pages', [['guide/01-g1/01-g1a.md', '??']], undefined],
  ])('gives a folder the status of %s', (_, codes, expected) => {
    const folderNode = buildTree(DOCS)[4]!;
    expect(rowStatus(folderNode, new Map(codes as [string, string][]))).toBe(expected);
  });
});

describe('drag and drop', () => {
  it.each([
    ['a folder, anywhere', 'guide', 2, 'into'],
    ['a page, top quarter', 'c', 4, 'above'],
    ['a page, middle', 'c', 10, 'into'],
    ['a page, bottom quarter', 'c', 17, 'below'],
  ] as const)('%s takes the drop %s', (_, target, y, zone) => {
    expect(dropZone(at(target), y, 20)).toBe(zone);
  });

  it('refuses a page on itself and on its own sub-pages', () => {
    expect([dropRefused(at('b'), at('b'), byId), dropRefused(at('b'), at('b1'), byId), dropRefused(at('b1'), at('b'), byId)])
      .toEqual([true, true, false]);
  });

  it.each([
    ['the first of three siblings below the third', 'a', 'c', 'below', '', 3],
    ['the third above the first', 'c', 'a', 'above', '', 1],
    ['a page into the middle of another: its last sub-page', 'a', 'b', 'into', '02-b', 1],
    ['a page into a folder', 'c', 'guide', 'into', 'guide', 1],
    ['a sub-page above its parent', 'b1', 'b', 'above', '', 2],
    ['a top page below a page in a folder', 'a', 'g1', 'below', 'guide', 1],
  ] as const)('%s', (_, dragged, target, zone, parent, position) => {
    expect(moveRequest(DOCS, at(dragged), at(target), zone)).toEqual({
      srcRel: at(dragged).rel_path,
      destParentRel: parent,
      destPosition: position,
    });
  });
});

describe('the create dialog example', () => {
  it.each([
    ['  Hello, World!  ', '03-hello-world.md'],
    ['', '03-your-name.md'],
    ['!!!', '03-your-name.md'],
    ['Café au lait', '03-caf-au-lait.md'],
  ])('%j gives %s', (title, name) => {
    expect(exampleFileName(title)).toBe(name);
  });
});
