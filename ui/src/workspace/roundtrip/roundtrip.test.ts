import { afterEach, describe, expect, it } from 'vitest';
import type { Node as PMNode } from '@tiptap/pm/model';
import { editParagraph, openPage, type HeadlessPage } from './headless';
import { countConflictHunks, matchConflict } from './conflictHunk';
import { assetUrlDocPath } from './paths';
import { splitPage, joinPage, writeBody, type BodySources } from './index';

const ROOT = '/home/me/site';
const PAGE = 'guide/intro.md';
const opened: HeadlessPage[] = [];
const open = (text: string) => {
  const page = openPage(text, { projectRoot: ROOT, relPath: PAGE });
  opened.push(page);
  return page;
};
afterEach(() => opened.splice(0).forEach((p) => p.editor.destroy()));

/** Top-level nodes as "type" or "type:attrs". */
const blocks = (doc: PMNode) => {
  const out: string[] = [];
  doc.forEach((n) => out.push(n.type.name));
  return out;
};

/** Writes editor HTML with no page source behind it: the writer rules alone. */
function write(html: string): string {
  const page = open('');
  page.editor.commands.setContent(html);
  const empty: BodySources = { index: new WeakMap(), nodes: [], raws: [], gaps: [], leading: '', eol: '\n' };
  return writeBody(page.editor.state.doc, empty, page.ctx);
}

describe('page split and join', () => {
  it.each([
    ['no front matter', 'body\n', '', 'body\n'],
    ['byte-order mark only', '\uFEFFbody', '\uFEFF', 'body'],
    ['front matter', '---\ntitle: "A: b"\nvimora:\n  import:\n    - x.md\n---\n\n# B\n', '---\ntitle: "A: b"\nvimora:\n  import:\n    - x.md\n---\n', '\n# B\n'],
    ['CRLF', '\uFEFF---\r\ntitle: x\r\n---\r\nbody\r\n', '\uFEFF---\r\ntitle: x\r\n---\r\n', 'body\r\n'],
    ['unclosed', '---\ntitle: x\n', '', '---\ntitle: x\n'],
  ])('%s', (_name, text, head, body) => {
    expect(splitPage(text)).toEqual({ head, body });
    expect(joinPage(head, body)).toBe(text);
  });
});

describe('reading rules', () => {
  it.each([
    ['hard-wrapped paragraph', 'a\nb\nc', '<p>a b c</p>'],
    ['ATX heading with closing #', '## T ##', '<h2>T</h2>'],
    ['setext heading', 'T\n===', '<h1>T</h1>'],
    ['marks', '*a* _b_ **c** __d__ ~~e~~ `f` <u>g</u>', '<p><em>a</em> <em>b</em> <strong>c</strong> <strong>d</strong> <s>e</s> <code>f</code> <u>g</u></p>'],
    ['backslash hard break', 'a\\\nb', '<p>a<br>b</p>'],
    ['ordered list "1)"', '3) a\n4) b', '<ol start="3"><li><p>a</p></li><li><p>b</p></li></ol>'],
    ['indented code', '    code', '<pre><code>code</code></pre>'],
    ['fence info of several words', '```js extra\nx\n```', '<pre><code class="language-js">x</code></pre>'],
    ['thematic break', '___', '<hr>'],
    ['blockquote', '> q', '<blockquote><p>q</p></blockquote>'],
    ['web image stays', '![w](https://e.org/x.png)', '<p><img src="https://e.org/x.png" alt="w"></p>'],
  ])('%s', (_name, md, html) => {
    expect(open(md).editor.getHTML().replace(/\n<\/code>/g, '</code>')).toBe(html);
  });

  it('reads links with title and autolinks', () => {
    const html = open('[l](../x.md "t") <https://e.org>').editor.getHTML();
    expect(html).toContain('href="../x.md" title="t">l</a>');
    expect(html).toContain('href="https://e.org">https://e.org</a>');
  });

  it('reads GitHub task items as task items, nested ones too', () => {
    const doc = open('- [x] done\n- [ ] todo\n  - [x] sub').editor.state.doc;
    const list = doc.firstChild!;
    expect(list.type.name).toBe('taskList');
    expect(list.child(0).attrs.checked).toBe(true);
    expect(list.child(1).attrs.checked).toBe(false);
    expect(list.child(1).lastChild!.type.name).toBe('taskList');
    expect(list.textContent).toBe('donetodosub');
  });

  it('reads a table with its header row', () => {
    const table = open('| a | b |\n|:-|-:|\n| 1 | 2 |').editor.state.doc.firstChild!;
    expect(table.type.name).toBe('table');
    expect(table.child(0).child(0).type.name).toBe('tableHeader');
    expect(table.child(1).child(1).textContent).toBe('2');
  });

  it.each([
    ['raw HTML block', '<div>\n\nx</div>'],
    ['HTML comment', '<!-- note -->'],
    ['reference definition', '[r]: http://x'],
    ['inline HTML other than underline', 'press <kbd>Ctrl</kbd>'],
    ['a "data:" image', '![d](data:image/png;base64,AA)'],
    ['a list mixing task and plain items', '- [ ] a\n- b'],
  ])('keeps %s as a raw block with its source', (_name, md) => {
    const page = open(md);
    const sources = page.editor.state.doc;
    expect(blocks(sources).every((b) => b === 'rawBlock')).toBe(true);
    expect(page.save()).toBe(md);
  });
});

describe('images and asset URLs', () => {
  it.each([
    ['../_assets/a.png', 'tolvarine-docs://file/home/me/site/.project/docs/_assets/a.png'],
    ['_assets/b.png', 'tolvarine-docs://file/home/me/site/.project/docs/guide/_assets/b.png'],
    ['/_assets/c d.png', 'tolvarine-docs://file/home/me/site/.project/docs/_assets/c%20d.png'],
  ])('in %s an image written as %s shows the file and is written back unchanged', (path, url) => {
    const md = path.includes(' ') ? `![A](<${path}>)` : `![A](${path})`;
    const page = open(md);
    let img: PMNode | null = null;
    page.editor.state.doc.descendants((n) => void (n.type.name === 'image' && (img = n)));
    expect(img!.attrs).toMatchObject({ src: url, relSrc: path, alt: 'A' });
    expect(page.save()).toBe(md);
    // Written by the rules (the paragraph edited elsewhere), the path is still the one written.
    editParagraph(page, 1, '');
    page.editor.commands.insertContentAt(1, { type: 'image', attrs: { src: url, relSrc: path, alt: 'A' } });
    expect(page.save()).toBe(md);
  });

  it.each([
    ['tolvarine-docs://file/home/me/site/.project/docs/_assets/a.png', '_assets/a.png'],
    ['asset://localhost/%2Fhome%2Fme%2Fsite%2F.project%2Fdocs%2F_assets%2Fb%20c.png', '_assets/b c.png'],
    ['https://asset.localhost/home/me/site/.project/docs/guide/x.png', 'guide/x.png'],
    ['http://asset.localhost/home/me/other/a.png', null],
    ['https://example.org/a.png', null],
  ])('reads the asset URL %s back as %s', (url, path) => {
    expect(assetUrlDocPath(url, ROOT)).toBe(path);
  });

  it('writes inserted images relative to the page folder; one still uploading keeps its temporary address', () => {
    expect(write('<p>a<img src="blob:tolvarine/1" alt="shot.png">b</p>')).toBe('a![shot.png](blob:tolvarine/1)b');
    expect(write('<p><img src="https://asset.localhost/home/me/site/.project/docs/_assets/p%20q.png" alt="p"></p>')).toBe('![p](../_assets/p%20q.png)');
    expect(write('<p><img src="tolvarine-docs://file/elsewhere/a.png" alt="o"></p>')).toBe('![o](tolvarine-docs://file/elsewhere/a.png)');
  });
});

describe('writing rules', () => {
  it.each([
    ['paragraphs', '<p>a</p><p>b</p>', 'a\n\nb'],
    ['heading', '<h3>T</h3>', '### T'],
    ['bold and italic', '<p><strong>b</strong> <em>i</em></p>', '**b** *i*'],
    ['underline', '<p><u>u</u></p>', '<u>u</u>'],
    ['strikethrough', '<p><s>s</s></p>', '~~s~~'],
    ['inline code with a backtick', '<p><code>a`b</code></p>', '``a`b``'],
    ['inline code starting with a backtick', '<p><code>`a</code></p>', '`` `a ``'],
    ['link with title', '<p><a href="x y(1)" title="t &quot;q&quot;">l</a></p>', '[l](<x y\\(1\\)> "t \\"q\\"")'],
    ['image with title', '<p><img src="https://e.org/x.png" alt="A" title="T"></p>', '![A](https://e.org/x.png "T")'],
    ['hard break', '<p>a<br>b</p>', 'a  \nb'],
    ['bullet list', '<ul><li><p>a</p></li><li><p>b</p><ul><li><p>c</p></li></ul></li></ul>', '-   a\n-   b\n    -   c'],
    ['ordered list from its start', '<ol start="9"><li><p>a</p></li><li><p>b</p></li></ol>', '9.  a\n10.  b'],
    ['task list', '<ul data-type="taskList"><li data-type="taskItem" data-checked="true"><p>done</p></li><li data-type="taskItem" data-checked="false"><p>to <strong>do</strong></p></li></ul>', '- [x] done\n- [ ] to **do**'],
    ['blockquote', '<blockquote><p>q</p><p>r</p></blockquote>', '> q\n> \n> r'],
    ['code block with a fence inside', '<pre><code class="language-md">```\nx\n```</code></pre>', '````md\n```\nx\n```\n````'],
    ['horizontal rule', '<hr>', '* * *'],
    ['table', '<table><tr><th><p>h1</p></th><th><p>h2</p></th></tr><tr><td><p>a|b</p></td><td><p>c</p></td></tr></table>', '| h1 | h2 |\n| --- | --- |\n| a\\|b | c |'],
    ['wireframe block', '<pre data-vimora-block="" data-name="Login"><code>a\nb\n</code></pre>', '```vimora:Login\na\nb\n```'],
    ['wireframe block without a name', '<pre data-vimora-block="" data-name=""><code>a\n</code></pre>', '```vimora\na\n```'],
    ['conflict block', '<div data-conflict-block=""><pre data-conflict-ours="">a\n\nb\n</pre><pre data-conflict-theirs="">c\n</pre></div>', '<<<<<<<\na\n\nb\n=======\nc\n>>>>>>>'],
    ['conflict block with empty ours', '<div data-conflict-block=""><pre data-conflict-ours=""></pre><pre data-conflict-theirs="">c\n</pre></div>', '<<<<<<<\n=======\nc\n>>>>>>>'],
    ['wireframe block inside a blockquote', '<blockquote><pre data-vimora-block="" data-name="A"><code>x\n</code></pre></blockquote>', '> ```vimora:A\n> x\n> ```'],
    ['nested task items', '<ul data-type="taskList"><li data-type="taskItem" data-checked="false"><p>a</p><ul data-type="taskList"><li data-type="taskItem" data-checked="true"><p>b</p></li></ul></li></ul>', '- [ ] a\n  - [x] b'],
    ['escaping', '<p>my_name *x* [y] # z</p>', 'my\\_name \\*x\\* \\[y\\] # z'],
    ['escaping at the start of a line', '<p># not a heading</p>', '\\# not a heading'],
  ])('%s', (_name, html, md) => {
    expect(write(html)).toBe(md);
  });
});

describe('conflict hunks', () => {
  const sides = {
    ours: 'mine\n\n# Heading\n\n- item\n- [link](../a.md)\n\nSetext\n---',
    theirs: 'cloud\n\n1. one\n\n> quote with [a link](https://e.org)',
  };
  it('two-way: sides with blank lines, headings, lists and links survive', () => {
    const md = `before\n\n<<<<<<< HEAD\n${sides.ours}\n=======\n${sides.theirs}\n>>>>>>> origin/main\n\nafter\n`;
    const page = open(md);
    expect(blocks(page.editor.state.doc)).toEqual(['paragraph', 'conflictBlock', 'paragraph']);
    expect(page.editor.state.doc.child(1).attrs).toMatchObject(sides);
    expect(page.save()).toBe(md);
  });

  it('three-way: the base section is not part of ours; a setext underline does not end ours', () => {
    const md = `<<<<<<< HEAD\n${sides.ours}\n||||||| base\nold\n\ntext\n=======\n${sides.theirs}\n>>>>>>> theirs\n`;
    expect(matchConflict(md)).toEqual({ raw: md, ours: sides.ours, base: 'old\n\ntext', theirs: sides.theirs });
    const page = open(md);
    expect(page.editor.state.doc.firstChild!.attrs).toMatchObject(sides);
    expect(page.save()).toBe(md);
  });

  it('empty ours; two hunks: resolving the first keeps the second', () => {
    const md = 'a\n\n<<<<<<< HEAD\n=======\nt1\n>>>>>>> x\n\nb\n\n<<<<<<< HEAD\no2\n=======\nt2\n>>>>>>> x\n';
    const page = open(md);
    const doc = page.editor.state.doc;
    expect(doc.child(1).attrs).toMatchObject({ ours: '', theirs: 't1' });
    const first = doc.child(0).nodeSize;
    page.editor.view.dispatch(page.editor.state.tr.replaceWith(first, first + doc.child(1).nodeSize, page.ctx.schema.nodes.paragraph!.create(null, page.ctx.schema.text('t1'))));
    expect(page.save()).toBe('a\n\nt1\n\nb\n\n<<<<<<< HEAD\no2\n=======\nt2\n>>>>>>> x\n');
  });

  it.each([
    ['without its closing marker', '<<<<<<< HEAD\na\n=======\nb\n'],
    ['inside another fenced block', '````\n<<<<<<< HEAD\na\n=======\nb\n>>>>>>> x\n````'],
  ])('stays text %s', (_name, md) => {
    const page = open(md);
    expect(blocks(page.editor.state.doc)).not.toContain('conflictBlock');
    expect(page.save()).toBe(md);
  });
});

describe('a page that still holds a conflict hunk', () => {
  it.each([
    ['a two-way hunk after text', 'intro\n<<<<<<< HEAD\na\n=======\nb\n>>>>>>> x\n', 1],
    ['a three-way hunk at the start', '<<<<<<< HEAD\na\n||||||| base\no\n=======\nb\n>>>>>>> x', 1],
    ['two hunks', '<<<<<<< HEAD\na\n=======\nb\n>>>>>>> x\nmid\n<<<<<<< HEAD\nc\n=======\n>>>>>>> x\n', 2],
    ['inside a code block too: it would be staged all the same', '```\n<<<<<<< HEAD\na\n=======\nb\n>>>>>>> x\n```\n', 1],
    ['a resolved page', 'a\n\nb\n', 0],
    ['markers not at a line start', 'x <<<<<<< HEAD\na\n=======\nb\n>>>>>>> x\n', 0],
    ['no closing marker', '<<<<<<< HEAD\na\n=======\nb\n', 0],
    ['a setext underline is not the middle marker', '<<<<<<< HEAD\nTitle\n========\n>>>>>>> x\n', 0],
  ])('%s', (_, text, expected) => {
    expect(countConflictHunks(text)).toBe(expected);
  });
});

describe('wireframe fences', () => {
  it('a named fence becomes a named block and is written back identically', () => {
    const md = '```vimora:Login\nelement button 40 40 120 36 "Save"\nelement text 1 2\n```\n';
    const page = open(md);
    expect(page.editor.state.doc.firstChild!.attrs).toEqual({ code: 'element button 40 40 120 36 "Save"\nelement text 1 2', name: 'Login' });
    expect(page.save()).toBe(md);
    expect(write(page.editor.getHTML())).toBe(md.trimEnd());
  });

  it.each([
    ['inside a longer fence', '````md\n```vimora\nx\n```\n````', 'codeBlock'],
    ['inside a tilde fence', '~~~\n```vimora\nx\n```\n~~~', 'codeBlock'],
    ['opening directly followed by a closing fence', '```vimora\n```\nx\n```', 'vimoraBlock'],
    ['without a closing fence', '```vimora\nx', 'codeBlock'],
    ['after a paragraph line', 'text\n```vimora\nx\n```', 'paragraph,vimoraBlock'],
  ])('%s', (_name, md, types) => {
    const page = open(md);
    expect(blocks(page.editor.state.doc).join(',')).toBe(types);
    expect(page.save()).toBe(md);
  });
});
