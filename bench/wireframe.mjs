// Figures of wireframes in the application, printed; run by bench/wireframe.sh
// inside the end-to-end harness. Nothing here passes or fails on a figure.
import { readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { brotliCompressSync, constants } from 'node:zlib';
import { test } from 'node:test';
import { build, endSession, makeDemoProject, median, openProject, percentile, startSession, treeRow, waitFor } from '../tests/e2e/lib.mjs';

const RUNS = 60;
const screen = readFileSync(process.env.WIREFRAME_PAGE, 'utf8').trimEnd();
const assets = join(build, 'ui-dist', 'assets');
const sizeOf = (prefix) => {
  const name = readdirSync(assets).find((f) => f.startsWith(prefix) && f.endsWith('.js'));
  const file = readFileSync(join(assets, name));
  return `${(file.length / 1024).toFixed(1)} kB (${(brotliCompressSync(file, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length / 1024).toFixed(1)} kB Brotli)`;
};

test('wireframe figures', async (t) => {
  const demo = makeDemoProject('wireframe bench');
  writeFileSync(join(demo, '.project', 'docs', '06-screen.md'), `# Screen\n\n\`\`\`vimora\n${screen}\n\`\`\`\n`);
  const browser = await startSession();
  await browser.setTimeout({ script: 120000 });
  const lines = [];
  try {
    await openProject(browser, demo);
    const before = await browser.execute(() => customElements.get('vimora-view') !== undefined);
    await (await treeRow(browser, 'Screen')).click();
    await waitFor('the screen drawn', () => browser.execute(() => document.querySelector('vimora-view')?.document !== undefined), { timeout: 30000 });
    const drawn = await browser.execute(() => document.querySelector('vimora-view').document.pages[0].elements.length);
    // Each run changes the text (a comment), so the element parses, lays out and draws it again.
    const times = await browser.execute(async (runs) => {
      const view = document.querySelector('vimora-view');
      const code = view.getAttribute('code');
      const out = [];
      for (let i = 0; i < runs + 5; i++) {
        const done = new Promise((r) => view.addEventListener('vimora-render', r, { once: true }));
        const start = performance.now();
        view.setCode(`${code}\n# run ${i}`);
        await done;
        if (i >= 5) out.push(performance.now() - start);
      }
      return out;
    }, RUNS);
    lines.push(`a 500-element screen (${screen.split('\n').length} lines, ${drawn} top-level items) redrawn in the application (${RUNS} runs):`);
    lines.push(`  parse + layout + draw: median ${median(times).toFixed(1)} ms, p95 ${percentile(times, 0.95).toFixed(1)} ms`);
    lines.push(`chunks: drawing ${sizeOf('view-')}, layout engine ${sizeOf('yoga-')}`);
    lines.push(`  the drawing element was ${before ? 'already' : 'not'} defined before the first page with a wireframe`);
  } finally {
    await endSession(browser);
  }
  for (const line of lines) t.diagnostic(line);
  console.log(lines.join('\n'));
});
