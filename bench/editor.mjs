// Figures of the rich editor, printed; run by bench/editor.sh inside the
// end-to-end harness. Nothing here passes or fails on a figure.
import { execFile } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { promisify } from 'node:util';
import { makeDemoProject, openProject, percentile, sendKeys, startSession, treeRow, typeText, waitFor, xWindowId } from '../tests/e2e/lib.mjs';

const execFileP = promisify(execFile);
const WINDOW = '.* — acme-handbook';
const KEYS = 60;

// About 0.5 MB of the constructs pages are made of: headings, prose, lists, tables and code.
function largePage() {
  const parts = ['# Large page\n'];
  for (let i = 0; parts.join('\n').length < 512 * 1024; i++) {
    parts.push(`## Section ${i}\n`);
    parts.push(`${'The service keeps its records in a cache in front of the database, and **every** entry expires after a while. '.repeat(8)}\n`);
    parts.push(`- item one of ${i}\n- item two with \`code\`\n- item three with a [link](01-getting-started.md)\n`);
    parts.push(`| Key | Value |\n| --- | --- |\n| ttl | ${i} |\n`);
    parts.push('```js\n' + `function handler${i}(request) {\n  return cache.get("records:" + request.id);\n}\n` + '```\n');
  }
  parts.push('The last paragraph.\n');
  return parts.join('\n');
}

test('rich editor figures', async (t) => {
  const demo = makeDemoProject('editor bench');
  const page = largePage();
  writeFileSync(join(demo, '.project', 'docs', '05-large.md'), page);
  const browser = await startSession();
  await browser.setTimeout({ script: 120000 });
  const lines = [];
  try {
    await openProject(browser, demo);
    await (await treeRow(browser, 'Large page')).click();
    await waitFor('the page read', () => browser.execute(() => document.querySelector('article h1')?.textContent === 'Large page'), { timeout: 30000 });

    // Opening: from Ctrl+E to the last paragraph in the editor; the first time also loads the editors' code.
    const opens = [];
    for (let run = 0; run < 3; run++) {
      await browser.execute(() => {
        window.__benchOpen = new Promise((resolve) => {
          let started = 0;
          const onKey = (e) => {
            if (!e.ctrlKey || e.key !== 'e') return;
            started = performance.now();
            removeEventListener('keydown', onKey, true);
          };
          addEventListener('keydown', onKey, true);
          const done = () => document.querySelector('.ProseMirror')?.lastElementChild?.textContent === 'The last paragraph.';
          const observer = new MutationObserver(() => {
            if (!done()) return;
            observer.disconnect();
            resolve(performance.now() - started);
          });
          observer.observe(document.body, { childList: true, subtree: true });
        });
      });
      await sendKeys(WINDOW, 'ctrl+e');
      opens.push(await browser.execute(() => window.__benchOpen));
      if (run < 2) {
        await sendKeys(WINDOW, 'Escape', 'ctrl+e');
        await waitFor('the read view', () => browser.execute(() => document.querySelector('.ProseMirror') === null));
      }
    }

    // Keystrokes: from each real key press to the end of its handling, in which the
    // editor writes the body and the workspace stores it as the draft.
    await browser.execute(() => {
      const pm = document.querySelector('.ProseMirror');
      const p = [...pm.querySelectorAll(':scope > p')].at(-2);
      const range = document.createRange();
      range.selectNodeContents(p);
      range.collapse(false);
      getSelection().removeAllRanges();
      getSelection().addRange(range);
      pm.focus();
      // Drafted: the editor's own update handler, which stores the draft, has run before this one.
      window.__benchKeys = [];
      window.__benchFrames = [];
      let pressed = 0;
      pm.editor.on('update', () => window.__benchKeys.push(performance.now() - pressed));
      addEventListener('keydown', (e) => {
        if (e.key.length !== 1) return;
        pressed = performance.now();
        const t0 = pressed;
        // Everything the key set off, the page's re-render included.
        setTimeout(() => window.__benchFrames.push(performance.now() - t0), 0);
      }, { capture: true });
    });
    await typeText('x'.repeat(KEYS), 60);
    await waitFor('every key handled', () => browser.execute((n) => window.__benchKeys.length >= n, KEYS), { timeout: 30000 });
    const keys = await browser.execute(() => window.__benchKeys);
    const frames = await browser.execute(() => window.__benchFrames);
    const title = (await execFileP('xdotool', ['getwindowname', await xWindowId(WINDOW)])).stdout.trim();

    const kb = Math.round(page.length / 1024);
    lines.push(`rich editor on a ${kb} kB page:`);
    lines.push(`  opening (Ctrl+E to the whole page in the editor): first ${Math.round(opens[0])} ms (with the editors' code), then ${opens.slice(1).map(Math.round).join(', ')} ms`);
    lines.push(`  keystroke to draft updated, ${keys.length} keys: median ${percentile(keys, 0.5).toFixed(1)} ms, p95 ${percentile(keys, 0.95).toFixed(1)} ms (goal: median <= 16 ms)`);
    lines.push(`  keystroke to everything it set off done (the workspace re-rendered): median ${percentile(frames, 0.5).toFixed(1)} ms, p95 ${percentile(frames, 0.95).toFixed(1)} ms`);
    lines.push(`  window title after typing: "${title}"`);
  } finally {
    await browser.deleteSession().catch(() => {});
  }
  for (const line of lines) t.diagnostic(line);
  console.log(lines.join('\n'));
});
