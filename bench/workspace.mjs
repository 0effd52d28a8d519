// Figures of the page tree, printed; run by bench/workspace.sh inside the
// end-to-end harness. Nothing here passes or fails on a figure.
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { makeDemoProject, median, projectUrl, startSession, waitFor } from '../tests/e2e/lib.mjs';

const FOLDERS = 100;
const PER_FOLDER = 100;
const RUNS = 7;
// The workspace's CHANGES_QUIET_MS: how long a burst of events must be quiet before the reload.
const CHANGES_QUIET_MS = 100;

test('page tree figures', async (t) => {
  const demo = makeDemoProject('tree bench');
  const docs = join(demo, '.project', 'docs');
  for (let f = 0; f < FOLDERS; f++) {
    const folder = join(docs, `${String(f + 10).padStart(2, '0')}-part-${f}`);
    mkdirSync(folder, { recursive: true });
    for (let p = 0; p < PER_FOLDER; p++) writeFileSync(join(folder, `${String(p + 1).padStart(2, '0')}-page-${p}.md`), `# Page ${f}.${p}\n`);
  }
  const browser = await startSession();
  await browser.setTimeout({ script: 60000 });
  const lines = [];
  try {
    await waitFor('the picker', () => browser.execute(() => document.visibilityState === 'visible'));
    await browser.url(projectUrl(demo));
    await waitFor('the tree', () => browser.execute(() => document.querySelectorAll('[role="treeitem"]').length > 0), { timeout: 30000 });
    const total = await browser.execute(async (root) => {
      const reply = JSON.parse(await window.webkit.messageHandlers.ipc.postMessage(JSON.stringify({ cmd: 'list_docs', args: { projectRoot: root } })));
      return reply.value.length;
    }, demo);

    // The backend's answer alone, as the page sees it (request, listing, JSON both ways).
    const listing = [];
    for (let i = 0; i < RUNS; i++) {
      listing.push(await browser.execute(async (root) => {
        const t0 = performance.now();
        JSON.parse(await window.webkit.messageHandlers.ipc.postMessage(JSON.stringify({ cmd: 'list_docs', args: { projectRoot: root } })));
        return performance.now() - t0;
      }, demo));
    }
    // When the first "docs:changed" of a burst reaches the page.
    await browser.execute(() => {
      const emit = window.__tolvarineEmit;
      window.__tolvarineEmit = (event, payload) => {
        if (event === 'docs:changed' && window.__benchEvent === undefined) window.__benchEvent = performance.timeOrigin + performance.now();
        emit(event, payload);
      };
    });

    const runs = [];
    const afterEvent = [];
    for (let i = 0; i < RUNS; i++) {
      // A new top-level page, named to sort first among the numbered ones, so its row is drawn.
      const name = `00-new-${i}`;
      // Drawn: the moment, on the epoch clock, the new row is in the tree.
      const drawn = browser.execute((title) => new Promise((resolve) => {
        const tree = document.querySelector('[role="tree"]');
        const seen = () => [...tree.querySelectorAll('[role="treeitem"]')].some((r) => r.textContent === title);
        const observer = new MutationObserver(() => {
          if (!seen()) return;
          observer.disconnect();
          resolve(performance.timeOrigin + performance.now());
        });
        observer.observe(tree, { childList: true, subtree: true, characterData: true });
      }), `New ${i}`);
      await new Promise((r) => setTimeout(r, 200));
      await browser.execute(() => { window.__benchEvent = undefined; });
      const written = performance.timeOrigin + performance.now();
      writeFileSync(join(docs, `${name}.md`), `# New ${i}\n`);
      const drawnAt = await drawn;
      runs.push(drawnAt - written);
      afterEvent.push(drawnAt - (await browser.execute(() => window.__benchEvent)));
      await new Promise((r) => setTimeout(r, 300));
    }
    const figure = Math.round(median(runs));
    const fromEvent = Math.round(median(afterEvent));
    const list = Math.round(median(listing));
    lines.push(`page tree of ${total} entries (${FOLDERS} folders of ${PER_FOLDER} pages), a page added on disk (median of ${RUNS}):`);
    lines.push(`  from the file written to its row drawn: ${figure} ms (runs: ${runs.map(Math.round).join(', ')})`);
    lines.push(`  from "docs:changed" reaching the page to the row drawn: ${fromEvent} ms (runs: ${afterEvent.map(Math.round).join(', ')})`);
    lines.push(`    of which ${CHANGES_QUIET_MS} ms is the quiet wait that folds a burst of events into one reload,`);
    lines.push(`    ${list} ms the list_docs round trip alone (median of ${RUNS}),`);
    lines.push(`    and ${fromEvent - CHANGES_QUIET_MS - list} ms drawing the tree, beside the page read and git queries of the same reload`);
    lines.push(`  reload after the quiet wait (list_docs, tree, render): ${fromEvent - CHANGES_QUIET_MS} ms (goal <= 100 ms)`);
  } finally {
    await browser.deleteSession().catch(() => {});
  }
  for (const line of lines) t.diagnostic(line);
  console.log(lines.join('\n'));
});
