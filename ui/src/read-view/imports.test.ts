import { describe, expect, it } from 'vitest';
import { createImportsResolver, wireframeImports } from './imports';

const ROOT = '/home/me/site';

/** The docs tree as read_doc answers it, with the reads it was asked for. */
function docsTree(files: Record<string, string>) {
  const reads: string[] = [];
  const read = async (relPath: string) => {
    reads.push(relPath);
    const text = files[relPath];
    if (text === undefined) throw 'No such file or directory (os error 2)';
    return text;
  };
  return { files, reads, read };
}

const page = (...imports: string[]) =>
  `---\ntitle: Screens\nvimora:\n  import:\n${imports.map((i) => `    - "${i}"\n`).join('')}---\n\n# Screens\n`;

describe('resolving the wireframe imports of a page', () => {
  it('reads each import relative to the page folder and wraps it as a fence', async () => {
    const tree = docsTree({ 'guide/kit.md': 'component card\nend\n\n\n', 'shared/base.md': 'component base\nend' });
    const resolver = createImportsResolver(ROOT, tree.read);
    const result = await resolver.resolveForDoc({
      docRelPath: 'guide/screens.md',
      source: page('kit.md', '..\\shared\\.\\base.md'),
    });
    expect(result).toEqual({
      importsSource: '```vimora\ncomponent card\nend\n```\n\n```vimora\ncomponent base\nend\n```',
      importedPaths: ['guide/kit.md', 'shared/base.md'],
      warnings: [],
    });
  });

  it('skips globs and refuses paths that leave the docs tree, and the page still resolves', async () => {
    const tree = docsTree({ 'kit.md': 'component a\nend' });
    const resolver = createImportsResolver(ROOT, tree.read);
    const result = await resolver.resolveForDoc({
      docRelPath: 'guide/screens.md',
      source: page('parts/*.md', 'kit[12].md', '../../secrets.md', '/etc/passwd', 'missing.md', '../kit.md'),
    });
    expect(result.importedPaths).toEqual(['kit.md']);
    expect(result.warnings).toEqual([
      'Skipping glob "parts/*.md" in vimora.import — v1 supports relative paths only.',
      'Skipping glob "kit[12].md" in vimora.import — v1 supports relative paths only.',
      'Failed to read vimora.import "../../secrets.md" (/home/me/secrets.md): vimoraImports: refusing to read "/home/me/secrets.md" outside project root "/home/me/site"',
      'Failed to read vimora.import "/etc/passwd" (/etc/passwd): vimoraImports: refusing to read "/etc/passwd" outside project root "/home/me/site"',
      'Failed to read vimora.import "missing.md" (/home/me/site/guide/missing.md): No such file or directory (os error 2)',
    ]);
    // Refused paths never reach the backend.
    expect(tree.reads).toEqual(['guide/missing.md', 'kit.md']);
  });

  it('answers later resolutions from its cache until the cache is emptied', async () => {
    const tree = docsTree({ 'kit.md': 'component old\nend' });
    const resolver = createImportsResolver(ROOT, tree.read);
    const resolve = () => resolver.resolveForDoc({ docRelPath: 'a.md', source: page('kit.md') });

    await resolve();
    tree.files['kit.md'] = 'component new\nend';
    expect((await resolve()).importsSource).toContain('component old');
    expect(tree.reads).toEqual(['kit.md']);

    resolver.cache.clear();
    expect((await resolve()).importsSource).toContain('component new');
    expect(tree.reads).toEqual(['kit.md', 'kit.md']);
  });

  it.each([
    ['no front matter', '# Page\n'],
    ['a single path', '---\nvimora:\n  import: kit.md\n---\n'],
  ])('with %s', async (_, source) => {
    const tree = docsTree({ 'kit.md': 'component a\nend' });
    const result = await createImportsResolver(ROOT, tree.read).resolveForDoc({ docRelPath: 'a.md', source });
    expect(result.importedPaths).toEqual(source.includes('kit.md') ? ['kit.md'] : []);
    expect(result.warnings).toEqual([]);
  });
});

describe('the imports of one wireframe block', () => {
  const body = [
    'Intro',
    '```vimora:Login',
    'component field\nend',
    '```',
    '```vimora',
    'element field 0 0 100 20 ""',
    '```',
    '```vimora',
    'element field 0 0 100 20 ""',
    '```',
    '```js',
    'not.a(wireframe)',
    '```',
  ].join('\n');

  it('are the imported files, then the other blocks of the page; identical blocks leave each other out', () => {
    expect(wireframeImports('```vimora\ncomponent kit\nend\n```', body, 'element field 0 0 100 20 ""')).toBe(
      '```vimora\ncomponent kit\nend\n```\n\n```vimora\ncomponent field\nend\n```',
    );
    expect(wireframeImports('', body, 'component field\nend')).toBe(
      '```vimora\nelement field 0 0 100 20 ""\n```\n\n```vimora\nelement field 0 0 100 20 ""\n```',
    );
  });

  it('are unset when there is nothing to import', () => {
    expect(wireframeImports('', '```vimora\nrow\n```\n', 'row')).toBeUndefined();
  });
});
