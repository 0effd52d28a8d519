// The updater against a loopback update site: the picker's periodic check opens the
// updater window, which shows the offered version with its notes; "Later" records the
// version as skipped. Then a real install: the signed package replaces the running
// executable (a copy in the scratch area) and the application starts again in the same
// process, owning its single-instance name again.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { chmodSync, copyFileSync, readFileSync, readdirSync, readlinkSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { promisify } from 'node:util';
import { generateKey, publicKeySetting, serveUpdate } from '../../tools/make-update.mjs';
import {
  app, assertAccessible, captureWindow, invoke, looksDark, looksLight, menuBarLook, pngStats, productName, programWithEnv, runTimed,
  scratchDir, screenshots, setTheme, startSession, waitFor, xWindowId,
} from './lib.mjs';

const execFileP = promisify(execFile);

const SKIP_KEY = 'vimora-docs-skip-version';
const APP_ID = 'cloud.tolvarine.docs.automation';
const MARKER = '\n# tolvarine-docs 0.4.0 test build\n';
const UPDATER_TITLE = `${productName} \u2014 Updater`;
const NOTES = [
  '# Tolvarine Docs 0.4.0',
  '## Fixes',
  '- Faster `list_docs`',
  '- Safer updates',
  '- See [the change log](https://tolvarine.example/changelog) for `a-very-long-unbreakable-identifier-that-is-wider-than-the-window-at-its-smallest-size`',
].join('\n');

// The process that owns `name` on the session bus, or null.
async function nameOwnerPid(name) {
  try {
    const { stdout } = await execFileP('gdbus', [
      'call', '--session', '--dest', 'org.freedesktop.DBus', '--object-path', '/org/freedesktop/DBus',
      '--method', 'org.freedesktop.DBus.GetConnectionUnixProcessID', name,
    ]);
    return Number(/uint32 (\d+)/.exec(stdout)[1]);
  } catch {
    return null;
  }
}

const exeOf = (pid) => {
  try {
    return readlinkSync(`/proc/${pid}/exe`);
  } catch {
    return null;
  }
};

const pageText = (browser) => browser.execute(() => document.body.innerText);

async function switchToUpdater(browser, known) {
  const handle = await waitFor('the updater window', async () => {
    for (const h of await browser.getWindowHandles()) {
      if (known.includes(h)) continue;
      await browser.switchToWindow(h);
      if ((await browser.getUrl()).endsWith('index.html?route=updater')) return h;
    }
    return null;
  }, { timeout: 20000, interval: 250 });
  await waitFor('the updater window to be shown', () => browser.execute(() => document.visibilityState === 'visible'));
  return handle;
}

async function clickButton(browser, label) {
  const button = await browser.$(`//button[normalize-space(.)="${label}"]`);
  await button.waitForClickable({ timeout: 10000 });
  await button.click();
}

// Offers 0.4.0: the same build with a marker appended (an ELF file runs with trailing bytes).
async function serveTestUpdate(key) {
  const packageFile = join(scratchDir('updater-package-'), 'tolvarine-docs');
  writeFileSync(packageFile, Buffer.concat([readFileSync(app), Buffer.from(MARKER)]));
  return serveUpdate({ version: '0.4.0', notes: NOTES, packageFile, key });
}

// `program`, set to check `site`'s feed with `key`.
const updatingFrom = (program, site, key) =>
  programWithEnv(program, { TOLVARINE_UPDATE_FEED: site.feedUrl, TOLVARINE_UPDATE_PUBKEY: publicKeySetting(key) });

describe('updater', () => {
  const dir = scratchDir('updater-');
  const installed = join(dir, 'tolvarine-docs');
  const key = generateKey();
  let site;
  let browser;
  let picker;
  let appPid;

  before(async () => {
    // The application runs from a copy, which the install may replace.
    copyFileSync(app, installed);
    chmodSync(installed, 0o755);
    site = await serveTestUpdate(key);
    browser = await startSession({ binary: updatingFrom(installed, site, key) });
    picker = await browser.getWindowHandle();
    appPid = await waitFor('the application on the session bus', () => nameOwnerPid(APP_ID));
  });

  after(async () => {
    await browser?.deleteSession().catch(() => {});
    // The restarted application is no longer the driver's: end it so later tests own the name.
    const pid = await nameOwnerPid(APP_ID);
    if (pid && exeOf(pid) === installed) {
      process.kill(pid, 'SIGTERM');
      await waitFor('the restarted application to end', async () => (await nameOwnerPid(APP_ID)) === null, {
        timeout: 10000,
      }).catch(() => process.kill(pid, 'SIGKILL'));
    }
    await site?.close();
  });

  test('the periodic check opens the updater, and "Later" skips the version', async () => {
    assert.equal(exeOf(appPid), installed, 'the application runs from the scratch copy');
    // Nothing is skipped yet; the picker checks 5 s after start.
    assert.equal(await browser.execute((k) => localStorage.getItem(k), SKIP_KEY), null);
    await switchToUpdater(browser, [picker]);

    await waitFor('the offered update', async () => (await pageText(browser)).includes('Update to 0.4.0'));
    const text = await pageText(browser);
    assert.match(text, /You're on 0\.3\.8/);
    const notes = await browser.execute(() => {
      const box = document.querySelector('[data-testid="release-notes"]');
      return { h2: box?.querySelector('h2')?.textContent, h3: box?.querySelector('h3')?.textContent, code: box?.querySelector('code')?.textContent };
    });
    assert.deepEqual(notes, { h2: 'Tolvarine Docs 0.4.0', h3: 'Fixes', code: 'list_docs' });
    await assertAccessible(browser, UPDATER_TITLE, 'the updater offering an update');
    // Its menu bar reads like every other window's: dark labels on light, light on dark.
    const id = await xWindowId(`^${UPDATER_TITLE}$`);
    for (const theme of ['light', 'dark']) {
      await setTheme(browser, UPDATER_TITLE, theme);
      await captureWindow(browser, join(screenshots, `updater-${theme}.png`));
      await waitFor(`the ${theme} menu bar`, async () => {
        const look = await menuBarLook(id, join(screenshots, `updater-menubar-${theme}.png`));
        return (theme === 'light' ? looksLight : looksDark)(look) && look;
      });
    }
    const shot = await pngStats(await captureWindow(browser, join(screenshots, 'updater.png')));
    assert.deepEqual([shot.width, shot.height], [620, 620]);

    // At the smallest window size long words wrap: nothing scrolls sideways or is cut off.
    await browser.setWindowRect(null, null, 460, 420);
    await waitFor('the smaller window', async () => (await browser.getWindowRect()).width === 460);
    const overflow = await browser.execute(() =>
      [...document.querySelectorAll('main, main *')].filter((el) => el.scrollWidth > el.clientWidth + 1).map((el) => el.tagName));
    assert.deepEqual(overflow, []);

    // "Later" closes the window, so the driver's answer to the click may find it gone.
    await clickButton(browser, 'Later').catch((e) => {
      if (!/no such window/.test(String(e))) throw e;
    });
    await browser.switchToWindow(picker);
    await waitFor('the updater window to close', async () => (await browser.getWindowHandles()).length === 1);
    assert.equal(await browser.execute((k) => localStorage.getItem(k), SKIP_KEY), '0.4.0');
    const windows = await invoke(browser, 'list_open_windows');
    assert.deepEqual(windows.value.map((w) => w.label), ['picker']);
  });

  test('installing replaces the executable and restarts the application in place', async () => {
    // "Check for Updates…" offers the update even though it was skipped.
    assert.equal((await invoke(browser, 'open_updater_window')).ok, true);
    await switchToUpdater(browser, [picker]);
    await waitFor('the offered update', async () => (await pageText(browser)).includes('Update to 0.4.0'));
    const before = statSync(installed);

    await clickButton(browser, 'Install and restart');
    // The package is verified and renamed over the running executable, which then execs it.
    await waitFor('the new executable in place', () => readFileSync(installed).subarray(-MARKER.length).toString() === MARKER, {
      timeout: 60000,
      interval: 200,
    });
    await waitFor('the application to start again from the new file', async () =>
      (await nameOwnerPid(APP_ID)) === appPid && exeOf(appPid) === installed, { timeout: 30000, interval: 200 });

    const after = statSync(installed);
    assert.equal(after.mode & 0o7777, before.mode & 0o7777, 'mode bits kept');
    assert.notEqual(after.ino, before.ino, 'a new file was renamed into place');
    assert.deepEqual(readdirSync(dir).filter((n) => n.includes('.update-')), [], 'no temporary file left');
    const cmdline = readFileSync(`/proc/${appPid}/cmdline`, 'utf8').split('\0').filter(Boolean);
    assert.deepEqual(cmdline.slice(1), ['--automation'], 'started again with the same arguments');

    // The restarted process is the single instance again: a second launch hands over and exits.
    const second = await runTimed(installed, ['--automation']);
    assert.equal(second.code, 0, `second launch: ${second.output}`);
    assert.equal(await nameOwnerPid(APP_ID), appPid);
  });
});

describe('updater of a program the user cannot replace', () => {
  test('shows what is new and how to update, and offers no install', async () => {
    const dir = scratchDir('updater-read-only-');
    const installed = join(dir, 'tolvarine-docs');
    copyFileSync(app, installed);
    // Read-only, as a system's files are to a user; root could still write it, the program must not.
    chmodSync(installed, 0o555);
    const key = generateKey();
    const site = await serveTestUpdate(key);
    const browser = await startSession({ binary: updatingFrom(installed, site, key) });
    try {
      const picker = await browser.getWindowHandle();
      assert.equal((await invoke(browser, 'open_updater_window')).ok, true);
      await switchToUpdater(browser, [picker]);
      await waitFor('the explanation', async () => (await pageText(browser)).includes('it is not writable for you'));
      const text = await pageText(browser);
      assert.match(text, /Update to 0\.4\.0/);
      assert.doesNotMatch(text, /Install and restart/);
      // Asked directly, the install is refused too, and the file stays as it was.
      const reply = await invoke(browser, 'shell.updater_install', { version: '0.4.0' });
      assert.equal(reply.ok, false);
      assert.match(reply.error, /cannot replace .*: it is not writable for you/);
      assert.notEqual(readFileSync(installed).subarray(-MARKER.length).toString(), MARKER);
      const updater = await browser.getWindowHandle();
      // "OK" closes the window it is in: the click's own answer may find no window.
      await clickButton(browser, 'OK').catch((e) => assert.match(String(e), /no such window/));
      await waitFor('the updater to close', async () => !(await browser.getWindowHandles()).includes(updater));
    } finally {
      await browser.deleteSession().catch(() => {});
      await site.close();
    }
  });
});
