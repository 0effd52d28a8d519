// Figures of publishing, printed; run by bench/publish.sh inside the end-to-end
// harness. Nothing here passes or fails on a figure.
import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { makeDemoProject, median, projectUrl, startSession, waitFor } from '../tests/e2e/lib.mjs';

const PAGES = 200;
const RUNS = 5;
const GIT_ENV = { ...process.env, GIT_CONFIG_NOSYSTEM: '1', GIT_CONFIG_GLOBAL: '/dev/null' };
const git = (cwd, ...args) => execFileSync('git', ['-C', cwd, ...args], { encoding: 'utf8', env: GIT_ENV });

/** Changes every bench page of `project` for run `run`. */
function change(project, run) {
  for (let p = 0; p < PAGES; p++) {
    writeFileSync(join(project, '.project', 'docs', `50-bench-${String(p).padStart(3, '0')}.md`), `# Page ${p}\n\nRun ${run}.\n`);
  }
}

test('publish figures', async () => {
  const app = makeDemoProject('publish bench');
  const byHand = makeDemoProject('publish bench by hand');
  const browser = await startSession();
  await browser.setTimeout({ script: 120000 });
  try {
    await waitFor('the picker', () => browser.execute(() => document.visibilityState === 'visible'));
    await browser.url(projectUrl(app));
    const appMs = [];
    const handMs = [];
    const commandLogs = [];
    for (let run = 0; run < RUNS; run++) {
      // The previous run's toast must be gone, or its text would end this run's clock.
      await waitFor('the last toast to go', () =>
        browser.execute(() => ![...document.querySelectorAll('[role="status"]')].some((e) => e.textContent?.startsWith('Published '))),
      { timeout: 10000 });
      change(app, run);
      await waitFor(`"Publish ${PAGES}"`, () =>
        browser.execute((label) => [...document.querySelectorAll('footer button')].some((b) => b.textContent.trim() === label), `Publish ${PAGES}`),
      { timeout: 30000 });
      await browser.execute((label) => [...document.querySelectorAll('footer button')].find((b) => b.textContent.trim() === label).click(), `Publish ${PAGES}`);
      await waitFor('the publish dialog', () => browser.execute(() => document.querySelector('[role="dialog"] textarea') !== null));
      const [ms, log] = await browser.execute(async () => {
        const primary = [...document.querySelectorAll('[role="dialog"] button')].find((b) => b.textContent.trim() === 'Publish');
        // Each command the click sends: [name, start, duration] in ms from the click.
        const ipc = window.webkit.messageHandlers.ipc;
        if (!ipc.benchPost) {
          ipc.benchPost = ipc.postMessage.bind(ipc);
          ipc.postMessage = async (message) => {
            const start = performance.now();
            const reply = await ipc.benchPost(message);
            window.benchLog.push([JSON.parse(message).cmd, Math.round(start - window.benchT0), Math.round(performance.now() - start)]);
            return reply;
          };
        }
        window.benchLog = [];
        const t0 = performance.now();
        window.benchT0 = t0;
        primary.click();
        for (;;) {
          const lines = (role) => [...document.querySelectorAll(`[role="${role}"]`)].map((e) => e.textContent ?? '');
          if (lines('status').some((t) => t.startsWith('Published '))) return [performance.now() - t0, window.benchLog];
          const failed = lines('alert').find((t) => t !== '');
          if (failed) throw new Error(failed);
          await new Promise((r) => setTimeout(r, 2));
        }
      });
      appMs.push(ms);
      commandLogs.push(log);
      await waitFor('the dialog to close', () => browser.execute(() => document.querySelector('[role="dialog"]') === null));

      change(byHand, run);
      const t0 = performance.now();
      git(byHand, 'add', '--', '.project/docs');
      git(byHand, 'commit', '-q', '-m', `Update ${PAGES} docs`);
      git(byHand, 'push', '-q');
      handMs.push(performance.now() - t0);
    }
    const m = (v) => median(v).toFixed(0);
    const lines = [
      `publish ${PAGES} changed pages, median of ${RUNS} (first run with new files, then modified ones)`,
      `  application, click to "Published" toast: ${m(appMs)} ms   [${appMs.map((v) => v.toFixed(0)).join(', ')}]`,
      `  git add + commit + push by hand:         ${m(handMs)} ms   [${handMs.map((v) => v.toFixed(0)).join(', ')}]`,
      `  ratio: ${(median(appMs) / median(handMs)).toFixed(2)}x`,
      '  commands of each run in the application (name start+duration ms):',
      ...commandLogs.map((log) => `    ${log.map(([cmd, start, ms]) => `${cmd} ${start}+${ms}`).join(', ')}`),
    ];
    console.log(lines.join('\n'));
  } finally {
    await browser.deleteSession().catch(() => {});
  }
});
