// The real application, started by WebKitWebDriver: the picker window, the
// command bridge, the hand-over of a second launch, and screenshots.
import assert from 'node:assert/strict';
import { mkdirSync, realpathSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import {
  app, captureWindow, invoke, makeDemoProject, pngStats, productName, runTimed, scratchDir, screenshots,
  startSession, waitFor,
} from './lib.mjs';

const PICKER_URL = 'tolvarine-docs://app/index.html';

// Label of a project window: low 32 bits of FNV-1a over the canonical path.
function projectLabel(path) {
  let h = 0x84222325;
  for (const b of Buffer.from(path, 'utf8')) h = Math.imul(h ^ b, 0x1b3) >>> 0;
  return `project-${h.toString(16).padStart(8, '0')}`;
}

describe('tolvarine-docs under WebDriver', () => {
  let browser;
  let picker;
  const demo = makeDemoProject();
  const canonicalDemo = realpathSync(demo);

  before(async () => {
    mkdirSync(screenshots, { recursive: true });
    browser = await startSession();
    picker = await browser.getWindowHandle();
  });

  after(async () => {
    await browser?.deleteSession().catch(() => {});
  });

  test('the picker window appears and becomes visible', async () => {
    await waitFor('the picker page to load', async () => (await browser.getUrl()) === PICKER_URL);
    await waitFor('the window title', async () => (await browser.getTitle()) === productName);

    const header = await browser.$(`//*[self::h1 or self::h2 or self::header][contains(normalize-space(.), "${productName}")]`);
    await header.waitForDisplayed({ timeout: 10000 });
    const openFolder = await browser.$('//button[contains(normalize-space(.), "Open folder…")]');
    await openFolder.waitForDisplayed({ timeout: 10000 });

    // Windows start hidden; the UI asks to be shown once it has painted.
    await waitFor('the window to be shown', () => browser.execute(() => document.visibilityState === 'visible'));
    assert.equal(await openFolder.isClickable(), true, '"Open folder…" can be clicked');
    const { width, height } = await browser.getWindowRect();
    assert.deepEqual([width, height], [1100, 720], 'the picker opens at its default size');
    // The page fills the window below the native menu bar.
    const [innerWidth, innerHeight] = await browser.execute(() => [window.innerWidth, window.innerHeight]);
    assert.equal(innerWidth, 1100);
    assert.ok(innerHeight > 660 && innerHeight < 720, `page height ${innerHeight} under the menu bar`);
  });

  test('commands round-trip through the page bridge', async () => {
    const info = await invoke(browser, 'validate_project', { path: demo });
    assert.equal(info.ok, true, JSON.stringify(info));
    assert.deepEqual(Object.keys(info.value), ['root', 'display_name', 'has_docs']);
    assert.deepEqual(info.value, { root: canonicalDemo, display_name: 'acme-handbook', has_docs: true });

    const outsideGit = scratchDir('not-a-repo-');
    assert.deepEqual(await invoke(browser, 'validate_project', { path: outsideGit }), { ok: true, value: null });

    const rejected = [
      { cmd: 'no_such_command', args: {}, error: /unknown command/ },
      { cmd: 'Validate_Project', args: { path: demo }, error: /unknown command/ },
      { cmd: 'validate_project', args: {}, error: /^invalid args `path` for command `validate_project`: / },
      { cmd: 'validate_project', args: { path: 7 }, error: /^invalid args `path` for command `validate_project`: / },
    ];
    for (const { cmd, args, error } of rejected) {
      const reply = await invoke(browser, cmd, args);
      assert.equal(reply.ok, false, `${cmd} ${JSON.stringify(args)} should be rejected`);
      assert.match(reply.error, error);
    }
  });

  test('a window changes files only of the project it shows', async () => {
    // This window shows the picker: it may read a project's pages but change none.
    const page = { projectRoot: demo, relPath: 'index.md' };
    const read = await invoke(browser, 'read_doc', page);
    assert.equal(read.ok, true, JSON.stringify(read));
    const refused = [
      ['write_doc', { ...page, content: 'overwritten' }],
      ['create_doc', { projectRoot: demo, parentRel: '', title: 'Intruder' }],
      ['delete_doc', page],
      ['git_commit', { projectRoot: demo, message: 'from elsewhere' }],
    ];
    for (const [cmd, args] of refused) {
      const reply = await invoke(browser, cmd, args);
      assert.deepEqual(reply, { ok: false, error: `\`${cmd}\` refused: this window may only change the project it shows` });
    }
    assert.equal((await invoke(browser, 'read_doc', page)).value, read.value, 'the page is unchanged');

    // Its own events stay with it unless the contract makes them broadcasts.
    const toOther = await invoke(browser, 'shell.emit', { event: 'menu:save', payload: null, target: 'picker-elsewhere' });
    assert.equal(toOther.ok, false);
    assert.match(toOther.error, /^`shell.emit` refused/);
  });

  test('a PNG screenshot of the picker is saved', async () => {
    const shot = await pngStats(await captureWindow(browser, join(screenshots, 'picker.png')));
    assert.deepEqual([shot.width, shot.height], [1100, 720]);
    assert.ok(shot.colours > 16, `the picker shows its content, not an empty frame (${shot.colours} colours)`);
  });

  test("WebDriver's own screenshot answers with the page", async () => {
    const file = join(screenshots, 'picker-webdriver.png');
    const started = Date.now();
    await browser.saveScreenshot(file);
    const ms = Date.now() - started;
    const shot = await pngStats(file);
    // The web view only: the full width, the window's height less the menu bar.
    assert.equal(shot.width, 1100);
    assert.ok(shot.height > 600 && shot.height <= 720, `height ${shot.height}`);
    assert.ok(shot.colours > 16, `the page's content, not an empty frame (${shot.colours} colours)`);
    assert.ok(ms < 10000, `took ${ms} ms`);
  });

  test('a second launch with a folder hands it to the running process', async (t) => {
    for (const attempt of ['opens', 'focuses']) {
      const second = await runTimed(app, ['--automation', demo]);
      assert.equal(second.code, 0, `second launch (${attempt}) exited with ${second.code ?? second.signal}: ${second.output}`);
      assert.ok(second.ms < 5000, `second launch (${attempt}) took ${Math.round(second.ms)} ms`);

      const windows = await waitFor('the project window in the running process', async () => {
        const reply = await invoke(browser, 'list_open_windows');
        assert.equal(reply.ok, true, JSON.stringify(reply));
        return reply.value.some((w) => w.project_path === canonicalDemo) && reply.value;
      });
      const records = windows.filter((w) => w.project_path === canonicalDemo);
      assert.deepEqual(records, [{
        label: projectLabel(canonicalDemo),
        project_path: canonicalDemo,
        display_name: 'acme-handbook',
        was_existing: true,
      }], `one window for the project after the launch that ${attempt} it`);
      assert.ok(windows.some((w) => w.label === 'picker'), 'the picker stays open');
    }

    const handles = await browser.getWindowHandles();
    const others = handles.filter((h) => h !== picker);
    if (others.length === 0) {
      t.diagnostic('the driver does not expose the project window; checked through list_open_windows only');
      return;
    }
    assert.equal(others.length, 1, `one new window handle, got ${others.length}`);
    await browser.switchToWindow(others[0]);
    const url = new URL(await waitFor('the project page', async () => {
      const u = await browser.getUrl();
      return u.startsWith(`${PICKER_URL}?path=`) && u;
    }));
    assert.equal(url.searchParams.get('path'), canonicalDemo, 'the folder reaches the project window unchanged');
    await waitFor('the project workspace', () => browser.execute(() => document.body.innerText.includes('acme-handbook')));
    await waitFor('the project window to be shown', () => browser.execute(() => document.visibilityState === 'visible'));
    const shot = await pngStats(await captureWindow(browser, join(screenshots, 'project.png')));
    assert.ok(shot.colours > 16, `the project window shows its content (${shot.colours} colours)`);
    await browser.switchToWindow(picker);
  });
});
