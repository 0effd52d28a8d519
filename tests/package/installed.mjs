// The program as the package installs it, started under Xvfb from an unpacked root:
// it shows the picker, drawn from the UI embedded in it, even when told to use a
// development server. Also prints its start to visible window beside the build
// folder's program, in one run.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { test } from 'node:test';
import { app as buildProgram, median, programWithEnv, startSession, waitFor } from '../e2e/lib.mjs';

const installed = join(process.env.TOLVARINE_INSTALLED_ROOT, 'usr', 'bin', 'tolvarine-docs');
const RUNS = 3;

/** Starts `binary` and returns the ms until its picker is shown, with the open session. */
async function start(binary) {
  const t0 = performance.now();
  const browser = await startSession({ binary });
  await waitFor('the picker to be shown', () => browser.execute(() => document.visibilityState === 'visible' && document.querySelector('h1, [role="heading"]') !== null), { timeout: 30000 });
  return { ms: performance.now() - t0, browser };
}

test('the installed program shows its picker from the UI it carries, whatever the environment asks', async () => {
  // A release build ignores the development server setting.
  const { browser } = await start(programWithEnv(installed, { TOLVARINE_UI_DEV_SERVER: '1' }));
  try {
    const text = await browser.execute(() => document.body.innerText);
    assert.match(text, /Open folder/i, 'the picker is drawn from the embedded UI');
    assert.equal(await browser.execute(() => location.origin), 'tolvarine-docs://app');
  } finally {
    await browser.deleteSession().catch(() => {});
  }

  const times = { installed: [], build: [] };
  for (let i = 0; i < RUNS; i++) {
    for (const [which, binary] of [['installed', installed], ['build', buildProgram]]) {
      const run = await start(binary);
      times[which].push(run.ms);
      await run.browser.deleteSession().catch(() => {});
    }
  }
  const fmt = (v) => `${median(v).toFixed(0)} ms [${v.map((x) => x.toFixed(0)).join(', ')}]`;
  console.log(`start to shown picker, median of ${RUNS}: installed ${fmt(times.installed)}, build folder ${fmt(times.build)}`);
});
