// Figures of the read view, printed; run by bench/read_view.sh inside the
// end-to-end harness. Nothing here passes or fails on a figure.
import { readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';
import { test } from 'node:test';
import { build, makeDemoProject, median, projectUrl, startSession, waitFor } from '../tests/e2e/lib.mjs';

const RUNS = 5;
const LANGUAGES = ['typescript', 'python', 'go', 'rust', 'java', 'bash', 'json', 'sql', 'css', 'yaml'];

// A long page: prose, 200 code blocks in ten languages and 5 Mermaid diagrams, about 0.5 MB.
function largePage() {
  const parts = ['# Large page\n'];
  for (let i = 0; i < 200; i++) {
    parts.push(`## Section ${i}\n`);
    parts.push(`${'The service keeps its records in a cache in front of the database, and **every** entry expires after a while. '.repeat(18)}\n`);
    parts.push(`- item one of ${i}\n- item two with \`code\`\n- item three with a [link](01-getting-started.md)\n`);
    const language = LANGUAGES[i % LANGUAGES.length];
    parts.push('```' + language + '\n' + `function handler${i}(request, response) {\n  const key = "records:" + request.id;\n  return cache.get(key) ?? database.load(request.id);\n}\n`.repeat(6) + '```\n');
    if (i % 40 === 20) parts.push('```mermaid\nflowchart LR\n' + Array.from({ length: 12 }, (_, n) => `  N${n} --> N${n + 1}[Step ${n + 1}]`).join('\n') + '\n```\n');
  }
  return parts.join('\n');
}

const assets = join(build, 'ui-dist', 'assets');

/** The scripts a document runs for `entries`: each with every module it imports statically. */
function closure(entries) {
  const seen = new Set();
  const visit = (name) => {
    if (seen.has(name)) return;
    seen.add(name);
    const code = readFileSync(join(assets, name), 'utf8');
    for (const m of code.matchAll(/(?:\bfrom|\bimport)\s*"\.\/([^"]+\.js)"/g)) visit(m[1]);
  };
  entries.forEach(visit);
  return [...seen];
}

/** Compressed size of JavaScript files of the build. */
function scriptSizes(names) {
  let brotli = 0;
  let gzip = 0;
  for (const name of names) {
    const file = readFileSync(join(assets, name));
    brotli += brotliCompressSync(file, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
    gzip += gzipSync(file, { level: 9 }).length;
  }
  return { files: names.length, brotli: brotli / 1024, gzip: gzip / 1024 };
}

// From a click on a page link until the page's last words are shown, its code highlighted and its diagrams drawn.
const openAndTime = (browser, linkText, lastWords, diagrams, codes) =>
  browser.execute(async (linkText, lastWords, diagrams, codes) => {
    const frame = () => new Promise((r) => requestAnimationFrame(r));
    const link = [...document.querySelectorAll('article a')].find((a) => a.textContent === linkText);
    const start = performance.now();
    link.click();
    const at = {};
    while (performance.now() - start < 60000 && !(at.text && at.highlighted && at.drawn)) {
      await frame();
      const now = performance.now() - start;
      const body = document.querySelector('article .prose-doc');
      if (!at.text && body?.lastElementChild?.textContent.includes(lastWords)) at.text = now;
      if (at.text && !at.highlighted && body.querySelectorAll('pre > code.hljs').length >= codes) at.highlighted = now;
      if (at.text && !at.drawn && body.querySelectorAll('.mermaid-diagram svg[id^="mmd-"]').length >= diagrams) at.drawn = now;
    }
    return at;
  }, linkText, lastWords, diagrams, codes);

const ms = (v) => (v === undefined ? '—' : `${Math.round(v)} ms`);

test('read view figures', async (t) => {
  const demo = makeDemoProject('read view bench');
  const docs = join(demo, '.project', 'docs');
  const large = largePage();
  writeFileSync(join(docs, 'large.md'), large);
  writeFileSync(join(docs, 'plain.md'), '# Plain\n\nA page of text without an icon, code or diagrams.\n');
  writeFileSync(join(docs, 'index.md'), '# Bench\n\n[large](large.md) [small](01-getting-started.md) [plain](plain.md)\n');
  const browser = await startSession();
  await browser.setTimeout({ script: 90000 });
  const lines = [];
  try {
    // The picker runs the start-up script; a project window adds the workspace with the read view.
    const entry = /src="\.\/assets\/([^"]+\.js)"/.exec(readFileSync(join(build, 'ui-dist', 'index.html'), 'utf8'))[1];
    const workspace = readdirSync(assets).find((f) => /^Workspace-.*\.js$/.test(f));
    const picker = scriptSizes(closure([entry]));
    const ordinary = scriptSizes(closure([entry, workspace]));
    await waitFor('the picker', () => browser.execute(() => document.visibilityState === 'visible'));
    const project = projectUrl(demo);
    await browser.url(project);
    await waitFor('the index page', () => browser.execute(() => document.querySelector('article h1')?.textContent === 'Bench'));
    const plain = await openAndTime(browser, 'plain', 'without an icon', 0, 0);

    const back = () => browser.execute(() => document.querySelector('article h1')?.textContent === 'Bench');
    const runs = { small: [], large: [] };
    for (let i = 0; i < RUNS; i++) {
      for (const [kind, link, words, diagrams, codes] of [
        ['small', 'small', 'loopback address', 0, 1],
        ['large', 'large', 'records:', 5, 200],
      ]) {
        await browser.url(project);
        await waitFor('the index page', back);
        runs[kind].push(await openAndTime(browser, link, words, diagrams, codes));
      }
    }
    const figure = (kind, key) => median(runs[kind].map((r) => r[key]).filter((v) => v !== undefined));
    lines.push(`read view, from the click on a page link (median of ${RUNS}; first run in brackets):`);
    lines.push(`  ordinary page (${readFileSync(join(docs, '01-getting-started.md')).length} B, 1 code block): text shown ${ms(figure('small', 'text'))} [${ms(runs.small[0].text)}], code highlighted ${ms(figure('small', 'highlighted'))}`);
    lines.push(`  large page (${(large.length / 1024).toFixed(0)} KiB, 200 code blocks, 5 Mermaid diagrams): text shown ${ms(figure('large', 'text'))} [${ms(runs.large[0].text)}], code highlighted ${ms(figure('large', 'highlighted'))}, all diagrams drawn ${ms(figure('large', 'drawn'))} [${ms(runs.large[0].drawn)}]`);
    lines.push(`  ratio large / ordinary, text shown: ${(figure('large', 'text') / figure('small', 'text')).toFixed(1)}×`);
    lines.push(`  plain page, first open in its document: text shown ${ms(plain.text)}`);
    lines.push('JavaScript loaded (compressed, Brotli q11 / gzip -9):');
    lines.push(`  picker: ${picker.files} files, ${picker.brotli.toFixed(1)} / ${picker.gzip.toFixed(1)} kB`);
    lines.push(`  a project window showing an ordinary page (no diagrams, icon or code): ${ordinary.files} files, ${ordinary.brotli.toFixed(1)} / ${ordinary.gzip.toFixed(1)} kB (${((ordinary.brotli / picker.brotli)).toFixed(2)}× the picker)`);
  } finally {
    await browser.deleteSession().catch(() => {});
  }
  for (const line of lines) t.diagnostic(line);
  console.log(lines.join('\n'));
});
