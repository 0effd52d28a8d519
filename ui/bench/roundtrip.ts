// Round-trip figures (not a test): npm --prefix ui run bench:roundtrip [-- CORPUS_DIR]
// - opening a 0.5 MB page (body → editor document), ms;
// - round-trip throughput (open + save without edit), MB/s;
// - writeBody after a one-character edit on that page (median, p95), ms;
// - corpus: every README/docs Markdown file shipped in ui/node_modules (or
//   CORPUS_DIR) through the same conversion as the headless tool; how many
//   come back byte-identical, and why the others do not.
import { readdirSync, readFileSync, realpathSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { installDom } from '../tools/dom';

// The same DOM as the headless tool: jsdom (far slower than a browser's DOM).
installDom();
const { openPage, roundTripPage, paragraphPositions } = await import('../src/workspace/roundtrip/headless');
const { openBody, writeBody, splitPage } = await import('../src/workspace/roundtrip/index');

const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)]!;
const p95 = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.ceil(xs.length * 0.95) - 1)]!;
const ms = (x: number) => x.toFixed(2);

function bigPage(bytes: number): string {
  const blocks = [
    '## Section {n}',
    'A paragraph with *emphasis*, **strong**, `code`, a [link](../other-{n}.md) and an image ![shot](../_assets/s{n}.png).\nIt is hard-wrapped over two lines.',
    '- first item {n}\n- second item with **bold**\n  - nested item',
    '- [x] done {n}\n- [ ] open task',
    '| Name | Value |\n|---|---|\n| a{n} | 1 |\n| b | 2 |',
    '```ts\nconst x{n} = 1;\nconsole.log(x{n});\n```',
    '> A quote {n} with a line.',
    '```vimora:Screen{n}\nelement button 40 40 120 36 "Save"\n```',
  ];
  let out = '---\ntitle: Big page\n---\n\n';
  for (let n = 0; out.length < bytes; n++) out += blocks[n % blocks.length]!.replace(/\{n\}/g, String(n)) + '\n\n';
  return out;
}

function pageFigures(): void {
  const text = bigPage(512 * 1024);
  const mb = Buffer.byteLength(text) / (1024 * 1024);
  const page = openPage(text);
  const { body } = splitPage(text);
  const opens: number[] = [];
  const trips: number[] = [];
  for (let i = 0; i < 8; i++) {
    let t = performance.now();
    const { doc, sources } = openBody(body, page.ctx);
    opens.push(performance.now() - t);
    t = performance.now();
    const back = writeBody(doc, sources, page.ctx);
    trips.push(opens[i]! + performance.now() - t);
    if (back !== body) throw new Error('big page did not round-trip');
  }
  // One-character edits in a paragraph in the middle, each followed by writeBody.
  const paragraphs = paragraphPositions(page.editor.state.doc);
  const target = paragraphs[Math.floor(paragraphs.length / 2)]!;
  const writes: number[] = [];
  const keystrokes: number[] = [];
  for (let i = 0; i < 200; i++) {
    const t0 = performance.now();
    page.editor.view.dispatch(page.editor.state.tr.insertText('x', target.pos + 1));
    const t1 = performance.now();
    writeBody(page.editor.state.doc, page.sources, page.ctx);
    const t2 = performance.now();
    writes.push(t2 - t1);
    keystrokes.push(t2 - t0);
  }
  page.editor.destroy();
  console.log(`page: ${(mb * 1024).toFixed(0)} KiB, ${page.sources.raws.length} top-level blocks`);
  console.log(`open (Markdown → editor document): median ${ms(median(opens))} ms, min ${ms(Math.min(...opens))} ms`);
  console.log(`round trip (open + save, no edit): median ${ms(median(trips))} ms = ${(mb / (median(trips) / 1000)).toFixed(2)} MB/s`);
  console.log(`writeBody after a one-character edit: median ${ms(median(writes))} ms, p95 ${ms(p95(writes))} ms`);
  console.log(`transaction + writeBody (headless keystroke → body): median ${ms(median(keystrokes))} ms, p95 ${ms(p95(keystrokes))} ms`);
}

function corpusFiles(root: string, limit: number): string[] {
  const found = new Map<string, string>();
  const walk = (dir: string, depth: number) => {
    if (found.size >= limit || depth > 6) return;
    let entries: string[];
    try {
      entries = readdirSync(dir).sort();
    } catch {
      return;
    }
    for (const name of entries) {
      if (found.size >= limit) return;
      const path = join(dir, name);
      let st;
      try {
        st = statSync(path);
      } catch {
        continue;
      }
      if (st.isDirectory()) {
        if (name !== '.cache' && name !== '.bin') walk(path, depth + 1);
      } else if (/\.(md|markdown)$/i.test(name) && !/^(CHANGELOG|HISTORY|LICENSE)/i.test(name) && st.size > 0 && st.size < 1024 * 1024) {
        const text = readFileSync(path, 'utf8');
        // The same text shipped by several packages counts once.
        if (![...found.values()].includes(text)) found.set(realpathSync(path), text);
      }
    }
  };
  walk(root, 0);
  return [...found.keys()];
}

/** Why a page did not come back identical: the first differing line of input and output. */
function firstDifference(a: string, b: string): string {
  const x = a.split('\n');
  const y = b.split('\n');
  let i = 0;
  while (i < x.length && x[i] === y[i]) i++;
  return `line ${i + 1}: ${JSON.stringify((x[i] ?? '<end>').slice(0, 80))} → ${JSON.stringify((y[i] ?? '<end>').slice(0, 80))}`;
}

function corpusFigures(root: string): void {
  const files = corpusFiles(root, 400);
  let identical = 0;
  let bytes = 0;
  const t = performance.now();
  const failures: string[] = [];
  for (const file of files) {
    const text = readFileSync(file, 'utf8');
    bytes += text.length;
    let out: string;
    try {
      out = roundTripPage(text, { projectRoot: '/corpus', relPath: 'page.md' });
    } catch (error) {
      failures.push(`${file}: threw ${(error as Error).message}`);
      continue;
    }
    if (out === text) identical++;
    else failures.push(`${file}: ${firstDifference(text, out)}`);
  }
  const seconds = (performance.now() - t) / 1000;
  console.log(`corpus: ${files.length} distinct Markdown files (${(bytes / 1024 / 1024).toFixed(2)} MB) from ${root}`);
  console.log(`  byte-identical after open → save: ${identical} of ${files.length}; ${(bytes / 1024 / 1024 / seconds).toFixed(2)} MB/s including editor creation`);
  for (const f of failures) console.log(`  differs: ${f}`);
}

pageFigures();
corpusFigures(process.argv[2] ?? join(process.cwd(), 'node_modules'));
