import { describe, expect, it } from 'vitest';
import { classifyLink, docsFilePath, imageSrc, resolveTreePath, treePathFrom } from './links';

describe('a link on a page', () => {
  it.each([
    // page, href, target
    ['guide/intro.md', 'other.md#setup', { kind: 'tree', path: 'guide/other.md', fragment: 'setup' }],
    ['index.md', '../a.md', { kind: 'tree', path: 'a.md', fragment: null }],
    ['guide/deep/page.md', '../../../../a.md', { kind: 'tree', path: 'a.md', fragment: null }],
    ['guide/deep/page.md', '/a/b.md', { kind: 'tree', path: 'a/b.md', fragment: null }],
    ['guide/intro.md', './x/./y//z.md', { kind: 'tree', path: 'guide/x/y/z.md', fragment: null }],
    ['guide/intro.md', 'a.md#one#two', { kind: 'tree', path: 'guide/a.md', fragment: 'one' }],
    ['guide/intro.md', 'a.md#', { kind: 'tree', path: 'guide/a.md', fragment: '' }],
    ['guide/intro.md', 'caf%C3%A9%20notes.md#r%C3%A9sum%C3%A9', { kind: 'tree', path: 'guide/café notes.md', fragment: 'résumé' }],
    ['guide/intro.md', '../_assets/plan.pdf', { kind: 'tree', path: '_assets/plan.pdf', fragment: null }],
    ['guide/intro.md', '#setup', { kind: 'anchor', href: '#setup' }],
    ['guide/intro.md', 'https://example.com/a.md', { kind: 'external', href: 'https://example.com/a.md' }],
    ['guide/intro.md', 'MAILTO:me@example.com', { kind: 'external', href: 'MAILTO:me@example.com' }],
    ['guide/intro.md', 'x-custom+v1.2:thing', { kind: 'external', href: 'x-custom+v1.2:thing' }],
    // A colon after the first slash is not a scheme.
    ['guide/intro.md', 'a/b:c.md', { kind: 'tree', path: 'guide/a/b:c.md', fragment: null }],
    ['guide/intro.md', '', { kind: 'none' }],
    ['guide/intro.md', undefined, { kind: 'none' }],
  ])('on %s, %j leads to %j', (page, href, target) => {
    expect(classifyLink(href, page)).toEqual(target);
  });
});

describe('an image on a page', () => {
  const root = '/home/me/R&D site';
  it.each([
    ['guide/intro.md', 'shot.png', 'tolvarine-docs://file/home/me/R%26D%20site/.project/docs/guide/shot.png'],
    ['guide/intro.md', '../_assets/a b.png', 'tolvarine-docs://file/home/me/R%26D%20site/.project/docs/_assets/a%20b.png'],
    ['guide/intro.md', '/_assets/logo.svg#frag', 'tolvarine-docs://file/home/me/R%26D%20site/.project/docs/_assets/logo.svg'],
    ['index.md', '../../etc/passwd', 'tolvarine-docs://file/home/me/R%26D%20site/.project/docs/etc/passwd'],
    ['index.md', 'https://example.com/x.png', 'https://example.com/x.png'],
    ['index.md', '', undefined],
    ['index.md', undefined, undefined],
  ])('on %s, %j loads from %j', (page, src, url) => {
    expect(imageSrc(src, root, page)).toBe(url);
  });

  it.each([
    ['/home/me/site', '_assets/a.png', '/home/me/site/.project/docs/_assets/a.png'],
    ['/home/me/site/', 'a.png', '/home/me/site/.project/docs/a.png'],
    ['C:\\Users\\me\\site', 'guide/a.png', 'C:\\Users\\me\\site\\.project\\docs\\guide\\a.png'],
    ['C:\\Users\\me\\site\\', 'a.png', 'C:\\Users\\me\\site\\.project\\docs\\a.png'],
  ])('under the root %j, %j is the file %j', (root, path, file) => {
    expect(docsFilePath(root, path)).toBe(file);
  });
});

describe('a link written from a page', () => {
  it.each([
    ['guide/a.md', 'guide/b.md', 'b.md'],
    ['guide/a.md', 'index.md', '../index.md'],
    ['index.md', 'guide/deep/c.md', 'guide/deep/c.md'],
    ['guide/deep/a.md', 'guide/other/b.md', '../other/b.md'],
    ['guide/a.md', '_assets/my shot.png', '../_assets/my%20shot.png'],
    // A page beside a folder of the same name: the folder is not the page's own.
    ['guide.md', 'guide/intro.md', 'guide/intro.md'],
  ])('from %s to %s is %s, and resolves back', (page, target, href) => {
    expect(treePathFrom(page, target)).toBe(href);
    expect(resolveTreePath(page, href)).toBe(target);
  });
});
