// A window stays hidden until its UI has painted and asks to be shown (or the
// 3-second fallback): opening it again in the meantime must not show it early.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { basename } from 'node:path';
import { promisify } from 'node:util';
import { after, before, describe, test } from 'node:test';
import { app, invoke, productName, runTimed, scratchDir, startSession, waitFor } from './lib.mjs';

const execFileP = promisify(execFile);

// Visible top-level windows with one of these titles.
async function visibleWindows(...titles) {
  let count = 0;
  for (const title of titles) {
    try {
      const { stdout } = await execFileP('xdotool', ['search', '--onlyvisible', '--name', `^${title}$`]);
      count += stdout.trim().split('\n').filter(Boolean).length;
    } catch (e) {
      if (e.code !== 1) throw e;  // 1: none found
    }
  }
  return count;
}

describe('showing a window that is still waiting for its first paint', () => {
  let browser;

  before(async () => {
    browser = await startSession();
    await waitFor('the picker to be shown', () => browser.execute(() => document.visibilityState === 'visible'));
  });

  after(async () => {
    await browser?.deleteSession().catch(() => {});
  });

  test('a second launch for a hidden project window leaves it hidden until the fallback', async () => {
    // A folder that is not a project: its window's UI stays on the picker view and
    // never asks to be shown, so only the fallback shows it.
    const folder = scratchDir('plain-');
    const titles = [productName, basename(folder)];
    await waitFor('only the picker on the screen', async () => (await visibleWindows(...titles)) === 1);

    const opened = await invoke(browser, 'open_project_window', { path: folder });
    assert.equal(opened.ok, true, JSON.stringify(opened));
    const started = Date.now();
    assert.equal(opened.value.was_existing, false);

    const second = await runTimed(app, ['--automation', folder]);
    assert.equal(second.code, 0, second.output);
    const again = await invoke(browser, 'open_project_window', { path: folder });
    assert.equal(again.value.was_existing, true);
    const elapsed = Date.now() - started;
    assert.ok(elapsed < 2500, `the second opening came ${elapsed} ms after the first`);
    while (Date.now() - started < 2500) {
      assert.equal(await visibleWindows(...titles), 1, `the project window is hidden ${Date.now() - started} ms after it was opened`);
      await new Promise((r) => setTimeout(r, 100));
    }

    await waitFor('the fallback to show the window', async () => (await visibleWindows(...titles)) === 2,
      { timeout: 6000 });
    const shownAfter = Date.now() - started;
    assert.ok(shownAfter >= 2900, `shown by the fallback, ${shownAfter} ms after it was opened`);

    // Once shown, opening it again brings it forward as before.
    const third = await invoke(browser, 'open_project_window', { path: folder });
    assert.equal(third.value.was_existing, true);
    assert.equal(await visibleWindows(...titles), 2);
  });
});
