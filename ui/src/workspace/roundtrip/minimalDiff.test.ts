import { afterEach, describe, expect, it } from 'vitest';
import fc from 'fast-check';
import { editParagraph, openPage, paragraphPositions, roundTripPage, type HeadlessPage } from './headless';
import { lexBody, markdown } from './markdown';

const opened: HeadlessPage[] = [];
const open = (text: string) => {
  const page = openPage(text, { projectRoot: '/p', relPath: 'guide/page.md' });
  opened.push(page);
  return page;
};
afterEach(() => opened.splice(0).forEach((p) => p.editor.destroy()));

const PAGE = [
  '---',
  'title: "Guide: start"',
  'vimora:',
  '  import:',
  '    - shared.md',
  '---',
  '',
  'Intro *paragraph*',
  'wrapped over two lines.',
  '',
  'Setext title',
  '------------',
  '',
  '* star list',
  '* second item',
  '',
  '| a | b |',
  '|:--|--:|',
  '| 1 | 2 |',
  '',
  '<div align="center">raw html</div>',
  '',
  '```vimora:Login',
  'element button 1 2 3 4 "Save"',
  '```',
  '',
  'Last paragraph with my_name.',
  '',
].join('\n');

/** Lines of `b` that are not in `a` and the other way round (a plain line diff by position after a common head and tail). */
function changedLines(a: string, b: string): { removed: string[]; added: string[] } {
  const x = a.split('\n');
  const y = b.split('\n');
  let head = 0;
  while (head < x.length && head < y.length && x[head] === y[head]) head++;
  let tail = 0;
  while (tail < x.length - head && tail < y.length - head && x[x.length - 1 - tail] === y[y.length - 1 - tail]) tail++;
  return { removed: x.slice(head, x.length - tail), added: y.slice(head, y.length - tail) };
}

describe('minimal-diff writer', () => {
  it('writes an unedited page byte for byte (front matter, CRLF, BOM, no final newline)', () => {
    expect(roundTripPage(PAGE)).toBe(PAGE);
    const crlf = '\uFEFF' + PAGE.replace(/\n/g, '\r\n');
    expect(roundTripPage(crlf)).toBe(crlf);
    expect(roundTripPage(PAGE.trimEnd())).toBe(PAGE.trimEnd());
    expect(roundTripPage('\n\n\nleading blank lines\n\n\n')).toBe('\n\n\nleading blank lines\n\n\n');
    expect(roundTripPage('')).toBe('');
  });

  it('one paragraph edited: only that paragraph\'s lines differ', () => {
    const out = roundTripPage(PAGE, { edit: { paragraph: 1, text: 'New intro' } });
    expect(changedLines(PAGE, out)).toEqual({ removed: ['Intro *paragraph*', 'wrapped over two lines.'], added: ['New intro'] });
    const last = roundTripPage(PAGE, { edit: { paragraph: 8, text: 'Last, my_name' } });
    expect(changedLines(PAGE, last)).toEqual({ removed: ['Last paragraph with my_name.'], added: ['Last, my\\_name'] });
  });

  it('an edit inside a list or a table rewrites only that block', () => {
    // Paragraphs in document order: intro 1, list items 2–3, table cells 4–7, last 8.
    const list = roundTripPage(PAGE, { edit: { paragraph: 3, text: 'first' } });
    expect(changedLines(PAGE, list)).toEqual({ removed: ['* star list', '* second item'], added: ['-   star list', '-   first'] });
    const table = roundTripPage(PAGE, { edit: { paragraph: 5, text: 'B' } });
    expect(changedLines(PAGE, table)).toEqual({ removed: ['| a | b |', '|:--|--:|'], added: ['| a | B |', '| --- | --- |'] });
  });

  it('a block inserted, deleted or moved leaves the others as written', () => {
    const page = open(PAGE);
    const { schema } = page.editor;
    const doc = () => page.editor.state.doc;
    const offset = (index: number) => {
      let pos = 0;
      for (let i = 0; i < index; i++) pos += doc().child(i).nodeSize;
      return pos;
    };
    // Insert a heading after the first paragraph.
    page.editor.view.dispatch(page.editor.state.tr.insert(offset(1), schema.nodes.heading!.create({ level: 2 }, schema.text('Inserted'))));
    expect(changedLines(PAGE, page.save())).toEqual({ removed: [], added: ['## Inserted', ''] });
    // Delete it and the raw HTML block.
    page.editor.view.dispatch(page.editor.state.tr.delete(offset(1), offset(2)));
    expect(page.save()).toBe(PAGE);
    const raw = doc().child(4);
    expect(raw.type.name).toBe('rawBlock');
    page.editor.view.dispatch(page.editor.state.tr.delete(offset(4), offset(5)));
    expect(changedLines(PAGE, page.save())).toEqual({ removed: ['<div align="center">raw html</div>', ''], added: [] });
    // Move the wireframe block to the top.
    const wire = doc().child(4);
    expect(wire.type.name).toBe('vimoraBlock');
    page.editor.view.dispatch(page.editor.state.tr.delete(offset(4), offset(5)).insert(0, wire));
    const moved = page.save();
    expect(moved).toContain('---\n\n```vimora:Login\nelement button 1 2 3 4 "Save"\n```\n\nIntro *paragraph*\nwrapped over two lines.\n\nSetext title');
    expect(moved.endsWith('| 1 | 2 |\n\nLast paragraph with my_name.\n')).toBe(true);
  });

  it('typing into a paragraph, then undoing, writes the original bytes again', () => {
    const page = open(PAGE);
    const first = paragraphPositions(page.editor.state.doc)[0]!;
    page.editor.commands.insertContentAt(first.pos + 1, 'x');
    expect(page.save()).not.toBe(PAGE);
    page.editor.commands.undo();
    expect(page.save()).toBe(PAGE);
  });
});

// Random pages built from the supported constructs.
const word = fc.stringMatching(/^[a-z]{1,8}$/);
const words = fc.array(word, { minLength: 1, maxLength: 6 }).map((w) => w.join(' '));
const inline = fc.oneof(
  words,
  words.map((t) => `*${t}*`),
  words.map((t) => `**${t}**`),
  words.map((t) => `_${t}_`),
  words.map((t) => `~~${t}~~`),
  words.map((t) => `\`${t}\``),
  fc.tuple(words, word).map(([t, u]) => `[${t}](../${u}.md)`),
  fc.tuple(words, word).map(([t, u]) => `![${t}](_assets/${u}.png)`),
  words.map((t) => `<u>${t}</u>`),
  words.map((t) => `my_${t}`),
);
const line = fc.array(inline, { minLength: 1, maxLength: 4 }).map((parts) => parts.join(' '));
const paragraph = fc.array(line, { minLength: 1, maxLength: 3 }).map((l) => l.join('\n'));
const block = fc.oneof(
  paragraph,
  fc.tuple(fc.integer({ min: 1, max: 6 }), line).map(([n, t]) => `${'#'.repeat(n)} ${t}`),
  fc.tuple(line, fc.constantFrom('=', '-')).map(([t, c]) => `${t}\n${c.repeat(3)}`),
  fc.tuple(fc.constantFrom('-', '*', '+'), fc.array(line, { minLength: 1, maxLength: 4 })).map(([m, items]) => items.map((i) => `${m} ${i}`).join('\n')),
  fc.array(line, { minLength: 1, maxLength: 4 }).map((items) => items.map((i, n) => `${n + 1}. ${i}`).join('\n')),
  fc.array(fc.tuple(fc.boolean(), line), { minLength: 1, maxLength: 4 }).map((items) => items.map(([x, i]) => `- [${x ? 'x' : ' '}] ${i}`).join('\n')),
  fc.tuple(fc.constantFrom('', 'js', 'ts extra'), fc.array(line, { minLength: 1, maxLength: 3 })).map(([lang, l]) => '```' + lang + '\n' + l.join('\n') + '\n```'),
  fc.array(line, { minLength: 1, maxLength: 3 }).map((l) => l.map((x) => `> ${x}`).join('\n')),
  fc.array(fc.tuple(words, words), { minLength: 2, maxLength: 4 }).map((rows) => [`| ${rows[0]![0]} | ${rows[0]![1]} |`, '|---|:-:|', ...rows.slice(1).map(([a, b]) => `| ${a} | ${b} |`)].join('\n')),
  fc.tuple(fc.option(word, { nil: undefined }), fc.array(line, { minLength: 1, maxLength: 3 })).map(([n, l]) => '```vimora' + (n ? `:${n}` : '') + '\n' + l.join('\n') + '\n```'),
  fc.tuple(fc.array(paragraph, { maxLength: 3 }), fc.array(paragraph, { maxLength: 3 })).map(([o, t]) => `<<<<<<< HEAD\n${[...o].join('\n\n')}${o.length ? '\n' : ''}=======\n${t.join('\n\n')}${t.length ? '\n' : ''}>>>>>>> main`),
  words.map((t) => `<div>\n${t}\n</div>`),
  fc.constantFrom('---', '***', '* * *'),
);
const page = fc
  .tuple(
    fc.option(fc.constantFrom('---\ntitle: "A: b"\nicon: Book\n---\n', '---\nvimora:\n  import:\n    - x.md\n---\n\n'), { nil: '' }),
    fc.array(fc.tuple(block, fc.constantFrom('\n\n', '\n\n\n')), { minLength: 1, maxLength: 8 }),
    fc.constantFrom('', '\n', '\n\n'),
  )
  .map(([head, blocks, end]) => head + blocks.map(([b, sep], i) => (i ? sep : '') + b).join('') + end);

describe('property tests', () => {
  it('the page lexer with its faster block rules gives the library\'s own tokens', () => {
    // Blocks also meet without a blank line, where setext underlines and lazy lines decide.
    const body = fc
      .array(fc.tuple(block, fc.constantFrom('\n', '\n\n', '\n  \n')), { minLength: 1, maxLength: 8 })
      .map((blocks) => blocks.map(([b, sep]) => b + sep).join(''));
    const same = (text: string) => JSON.stringify(lexBody(text)) === JSON.stringify(markdown.lexer(text));
    fc.assert(fc.property(body, same), { numRuns: 300 });
  });

  // 150 whole editor round trips: a couple of seconds alone, far more on a busy machine.
  it('a random page survives open → save byte for byte', { timeout: 30_000 }, () => {
    fc.assert(fc.property(page, (text) => roundTripPage(text) === text), { numRuns: 150 });
  });

  // As many round trips with an edit: the same allowance.
  it('open → edit one paragraph → save keeps every other top-level block as written', { timeout: 30_000 }, () => {
    fc.assert(
      fc.property(page, fc.nat(), (text, pick) => {
        const p = openPage(text);
        try {
          const paragraphs = paragraphPositions(p.editor.state.doc);
          if (!paragraphs.length) return true;
          const n = (pick % paragraphs.length) + 1;
          const edited = p.editor.state.doc.resolve(paragraphs[n - 1]!.pos).index(0);
          editParagraph(p, n, 'EDITED TEXT');
          const out = p.save();
          if (!out.startsWith(p.head) || !out.includes('EDITED TEXT')) return false;
          // Every other original block appears, in order, with its bytes.
          let at = p.head.length;
          for (let i = 0; i < p.sources.raws.length; i++) {
            if (i === edited) continue;
            const found = out.indexOf(p.sources.raws[i]!, at);
            if (found < 0) return false;
            at = found + p.sources.raws[i]!.length;
          }
          return true;
        } finally {
          p.editor.destroy();
        }
      }),
      { numRuns: 150 },
    );
  });
});
