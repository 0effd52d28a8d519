// The picker against real projects and the native menu: recent projects listed
// from the store, pinning, opening from the list and from "Open Recent" (Ctrl+1
// on the X display), the init offer for a folder without docs, menu events
// reaching the right windows, and screenshots in both themes.
import assert from 'node:assert/strict';
import { execFile, execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, realpathSync, symlinkSync, writeFileSync } from 'node:fs';
import { homedir } from 'node:os';
import { basename, join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { promisify } from 'node:util';
import {
  assertAccessible, captureWindow, endSession, invoke, makeDemoProject, pngStats, productName, scratchDir, screenshots, startSession,
  waitFor,
} from './lib.mjs';

const execFileP = promisify(execFile);

const recentFile = join(homedir(), '.tolvarine', 'docs-app', 'recent.json');
const readRecents = () => JSON.parse(readFileSync(recentFile, 'utf8'));

// Sends keys to the window that has the X input focus, as a user's keyboard would.
const xdotool = (...args) => execFileP('xdotool', args, { timeout: 10000 });

// Gives the X input focus to the first shown window whose title contains `title`.
async function focusWindow(title) {
  const { stdout } = await xdotool('search', '--sync', '--onlyvisible', '--name', title);
  const id = stdout.trim().split('\n')[0];
  // Without a window manager nothing raises a focused window; screenshots cut from the
  // screen need it on top.
  await xdotool('windowraise', id);
  await xdotool('windowfocus', '--sync', id);
}
const focusPicker = () => focusWindow(`^${productName}$`);

async function ok(browser, cmd, args) {
  const reply = await invoke(browser, cmd, args);
  assert.equal(reply.ok, true, `${cmd}: ${JSON.stringify(reply)}`);
  return reply.value;
}

const menuBar = (browser) => ok(browser, 'shell.menu_snapshot');

function findItem(items, id) {
  for (const item of items) {
    if (item.id === id) return item;
    const inner = item.items && findItem(item.items, id);
    if (inner) return inner;
  }
  return undefined;
}

const menuItem = (bar, id) => findItem(bar.flatMap((s) => s.items), id);

// "Open Recent" as the user sees it: one line per item.
const openRecentLines = (bar) =>
  menuItem(bar, 'file.open_recent').items.map((i) =>
    i.separator ? '---' : `${i.text}|${i.accel ?? ''}|${i.enabled ? 'on' : 'off'}|${i.id}`);

const openWindows = async (browser) => (await ok(browser, 'list_open_windows')).map((w) => w.project_path).filter(Boolean);

// Records the events each page receives from the backend.
const recordEvents = (browser) =>
  browser.execute(() => {
    window.__seenEvents = [];
    const deliver = window.__tolvarineEmit;
    window.__tolvarineEmit = (event, payload) => {
      window.__seenEvents.push(event);
      return deliver(event, payload);
    };
  });
const seenEvents = (browser) => browser.execute(() => window.__seenEvents);

describe('picker and native menu with real projects', () => {
  let browser;
  let picker;
  // Three real projects in the recent list before the application starts; an
  // underscore in a name must survive the menu toolkit's mnemonic handling.
  const projects = ['alpha', 'beta_notes', 'gamma'].map((name) => ({
    name,
    path: realpathSync(makeDemoProject(`${name} home`)),
  }));
  const [alpha, beta, gamma] = projects;

  // A git working tree without docs, handed out by the folder dialog's test hook.
  const bare = join(realpathSync(scratchDir('nodocs-')), 'field-notes');
  mkdirSync(bare);
  execFileSync('git', ['init', '--quiet', bare]);

  before(async () => {
    const dialogPath = process.env.TOLVARINE_TEST_FOLDER_DIALOG;
    assert.ok(dialogPath, 'run.sh sets TOLVARINE_TEST_FOLDER_DIALOG');
    symlinkSync(bare, dialogPath);

    mkdirSync(join(homedir(), '.tolvarine', 'docs-app'), { recursive: true });
    writeFileSync(recentFile, JSON.stringify(projects.map((p, i) => ({
      path: p.path, display_name: p.name, last_opened_at: `2024-06-1${5 - i}T12:00:00.000Z`, pinned: false,
    })), null, 2));

    mkdirSync(screenshots, { recursive: true });
    browser = await startSession();
    picker = await browser.getWindowHandle();
    await waitFor('the picker to be shown', () => browser.execute(() => document.visibilityState === 'visible'));
  });

  after(async () => {
    // The theme lives in storage shared with later sessions: leave it as found.
    await browser?.switchToWindow(picker).catch(() => {});
    await endSession(browser);
  });

  test('the picker lists the recent projects, each with its git summary', async () => {
    const rows = await waitFor('three recent rows', async () => {
      const names = await browser.execute(() =>
        [...document.querySelectorAll('section[aria-labelledby="picker-recent"] li')].map((li) => li.innerText));
      return names.length === 3 && names;
    });
    rows.forEach((text, i) => {
      assert.ok(text.includes(projects[i].name) && text.includes(projects[i].path), `row ${i}: ${text}`);
    });
    // Real repositories pushed to their origin: nothing to pull, push or save.
    await waitFor('the git summaries', () => browser.execute(() =>
      [...document.querySelectorAll('section[aria-labelledby="picker-recent"] li')]
        .every((li) => li.innerText.includes('main') && li.innerText.includes('up to date'))));
    assert.equal(await browser.execute(() => document.getElementById('picker-pinned')), null, 'no Pinned section');
  });

  test('the menu bar holds Open Recent built from the same list', async () => {
    const bar = await menuBar(browser);
    assert.deepEqual(bar.map((s) => s.title), ['File', 'Edit', 'View', 'Project', 'Window', 'Help']);
    assert.deepEqual(openRecentLines(bar), [
      `alpha|<Primary>1|on|menu:recent:${alpha.path}`,
      `beta_notes|<Primary>2|on|menu:recent:${beta.path}`,
      `gamma|<Primary>3|on|menu:recent:${gamma.path}`,
      '---',
      'Clear Recents||on|menu:recent-clear',
    ]);
    assert.deepEqual(bar[1].items.map((i) => (i.separator ? '---' : `${i.standard}|${i.text}|${i.accel}`)), [
      'undo|Undo|<Primary>z', 'redo|Redo|<Primary><Shift>z', '---', 'cut|Cut|<Primary>x', 'copy|Copy|<Primary>c',
      'paste|Paste|<Primary>v', 'select-all|Select All|<Primary>a',
    ]);
    const shown = (id) => { const i = menuItem(bar, id); return [i.text, i.accel, i.enabled]; };
    assert.deepEqual(shown('menu:open-folder-new-window'), ['Open Folder in New Window…', '<Primary><Shift>o', true]);
    assert.deepEqual(shown('menu:visit-website'), ['Visit tolvarine.example', null, true]);
    // The picker has the focus: the project-only items are off, the others on.
    assert.deepEqual(shown('menu:save'), ['Save', '<Primary>s', false]);
    assert.deepEqual(shown('menu:toggle-sidebar'), ['Toggle Sidebar', '<Primary>b', false]);
    assert.deepEqual(shown('menu:toggle-theme'), ['Toggle Theme', '<Primary><Shift>l', true]);
  });

  test('pinning a recent project shows its card and marks it in Open Recent', async () => {
    const row = await browser.$(`//section[@aria-labelledby="picker-recent"]//li[.//span[normalize-space(.)="${beta.name}"]]`);
    await row.moveTo();
    await (await browser.$(`button[aria-label="Pin ${beta.name}"]`)).click();

    const card = await browser.$(`//section[@aria-labelledby="picker-pinned"]//li[.//span[@title="${beta.path}"]]`);
    await card.waitForDisplayed({ timeout: 10000 });
    assert.ok(await (await browser.$(`button[aria-label="Unpin ${beta.name}"]`)).isExisting(), 'the card can unpin');
    assert.deepEqual(readRecents().map((e) => [e.display_name, e.pinned]),
      [['alpha', false], ['beta_notes', true], ['gamma', false]], 'the store keeps the order and the pin');

    await waitFor('the pin mark in Open Recent', async () =>
      openRecentLines(await menuBar(browser))[1] === `📌 beta_notes|<Primary>2|on|menu:recent:${beta.path}`);
  });

  test('Ctrl+1 opens the first recent project; project-only items follow the focus', async () => {
    await focusPicker();
    await xdotool('key', '--clearmodifiers', 'ctrl+1');
    await waitFor('the project window for alpha', async () => (await openWindows(browser)).includes(alpha.path));
    // The menu opens a recent project without recording it again.
    assert.equal(readRecents()[0].path, alpha.path);

    // The user moves the focus between the two windows.
    const saveEnabled = async () => menuItem(await menuBar(browser), 'menu:save').enabled;
    await focusWindow('acme-handbook');
    await waitFor('Save enabled with the project window focused', async () => (await saveEnabled()) === true);
    await focusPicker();
    await waitFor('Save disabled with the picker focused', async () => (await saveEnabled()) === false);
    const refused = await invoke(browser, 'shell.menu_activate', { id: 'menu:save' });
    assert.deepEqual(refused, { ok: false, error: 'menu item menu:save is disabled' });
  });

  test('opening a recent project from the list opens its window and moves it to the front', async () => {
    const row = await browser.$(`//section[@aria-labelledby="picker-recent"]//li[.//span[normalize-space(.)="${gamma.name}"]]/button[1]`);
    await row.click();
    await waitFor('the project window for gamma', async () => (await openWindows(browser)).includes(gamma.path));
    assert.deepEqual(readRecents().map((e) => e.display_name), ['gamma', 'alpha', 'beta_notes']);
    await waitFor('Open Recent in the new order', async () => {
      const lines = openRecentLines(await menuBar(browser));
      return lines[0] === `gamma|<Primary>1|on|menu:recent:${gamma.path}` && lines[2].startsWith('📌 beta_notes|<Primary>3');
    });

    const handles = await browser.getWindowHandles();
    assert.ok(handles.length >= 3, `the driver sees the picker and both project windows (${handles.length})`);
  });

  test('Clear Recents reaches every window; other items only the focused one', async () => {
    const handles = await browser.getWindowHandles();
    for (const h of handles) {
      await browser.switchToWindow(h);
      await waitFor('the page bridge', () => browser.execute(() => typeof window.__tolvarineEmit === 'function'));
      await recordEvents(browser);
    }
    await browser.switchToWindow(picker);

    await ok(browser, 'shell.menu_activate', { id: 'menu:recent-clear' });
    await ok(browser, 'open_picker_window');
    await focusPicker();
    await xdotool('key', '--clearmodifiers', 'ctrl+o');

    for (const h of handles) {
      await browser.switchToWindow(h);
      const want = h === picker ? ['menu:recent-clear', 'menu:open-folder'] : ['menu:recent-clear'];
      const menuEvents = async () => (await seenEvents(browser)).filter((e) => e.startsWith('menu:'));
      await waitFor(`${want.length} menu events in ${h}`, async () => (await menuEvents()).length >= want.length);
      await new Promise((r) => setTimeout(r, 300));  // and nothing more arrives late
      assert.deepEqual(await menuEvents(), want, `window ${h}`);
    }
    await browser.switchToWindow(picker);
    // The backend leaves the list alone: clearing is the UI's business.
    assert.equal(readRecents().length, 3);
  });

  test('a git working tree without docs gets the init offer, then opens as a project', async () => {
    await (await browser.$('//button[contains(normalize-space(.), "Open folder…")]')).click();
    const offer = await browser.$('section[aria-label="Initialize docs"]');
    await offer.waitForDisplayed({ timeout: 10000 });
    assert.match(await offer.getText(), /Opened field-notes, but there's no docs yet\./);
    assert.equal((await openWindows(browser)).includes(bare), false, 'nothing opens yet');

    await (await browser.$('//button[normalize-space(.)="Initialize docs"]')).click();
    await waitFor('the new project window', async () => (await openWindows(browser)).includes(bare));
    assert.ok(existsSync(join(bare, '.project', 'docs', 'index.md')), 'index.md was created');
    assert.equal(await offer.isExisting(), false, 'the offer is gone');
    assert.equal(readRecents()[0].path, bare);
    await waitFor('the new project first in Open Recent', async () =>
      openRecentLines(await menuBar(browser))[0] === `${basename(bare)}|<Primary>1|on|menu:recent:${bare}`);
  });

  test('Edit items act on the focused element of the focused page', async () => {
    await browser.switchToWindow(picker);
    await ok(browser, 'open_picker_window');
    await focusPicker();
    await browser.execute(() => {
      const probe = document.createElement('textarea');
      probe.id = 'menu-edit-probe';
      probe.value = 'menu clipboard';
      document.body.append(probe);
      probe.focus();
    });
    const value = () => browser.execute(() => document.getElementById('menu-edit-probe').value);
    const choose = (id) => ok(browser, 'shell.menu_activate', { id });
    await choose('select-all');
    await choose('cut');
    await waitFor('the text to be cut', async () => (await value()) === '');
    await choose('paste');
    await choose('paste');
    await waitFor('the text pasted twice', async () => (await value()) === 'menu clipboardmenu clipboard');
    await choose('undo');
    await waitFor('the second paste undone', async () => (await value()) === 'menu clipboard');
    await browser.execute(() => document.getElementById('menu-edit-probe').remove());
  });

  test('screenshots of the picker in light and dark, switched with Ctrl+Shift+L', async () => {
    // Every window is shown by now, so none comes up over the picker later on. (A page
    // is "visible" already while its hidden window draws it off screen; the driver
    // reports a window rectangle only once the window is on the screen.)
    for (const h of await browser.getWindowHandles()) {
      await browser.switchToWindow(h);
      await waitFor('the window to be shown', async () => (await browser.getWindowRect()).width > 0);
    }
    await browser.switchToWindow(picker);
    await ok(browser, 'open_picker_window');
    const isDark = () => browser.execute(() => document.documentElement.classList.contains('dark'));
    const shots = {};
    for (let i = 0; i < 2; i++) {
      const before = await isDark();
      await focusPicker();
      await xdotool('key', '--clearmodifiers', 'ctrl+shift+l');
      await waitFor('the theme to flip', async () => (await isDark()) !== before);
      const theme = before ? 'light' : 'dark';
      assert.equal(await browser.execute(() => localStorage.getItem('docs-app:theme')), theme);
      // The screen can lag a frame or more behind the page on a busy machine.
      await waitFor(`the ${theme} picker on the screen`, async () => {
        const file = await captureWindow(browser, join(screenshots, `picker-${theme}.png`));
        const { stdout } = await execFileP('identify', ['-format', '%[fx:mean]', file]);
        shots[theme] = { ...(await pngStats(file)), mean: Number(stdout) };
        return theme === 'light' ? shots[theme].mean > 0.7 : shots[theme].mean < 0.3;
      }).catch(() => {});
    }
    assert.ok(shots.light.colours > 16 && shots.dark.colours > 16, JSON.stringify(shots));
    assert.ok(shots.light.mean > 0.7 && shots.dark.mean < 0.3, `brightness: ${JSON.stringify(shots)}`);
    await assertAccessible(browser, productName, 'the picker with recent and pinned projects');
  });

  test('a theme switch changes every colour in the same frame', async () => {
    // Sampled right after the switch and once things have settled: a colour transition on a
    // control would show its old colour first, beside a page background that already flipped.
    const samples = await browser.execute(async () => {
      const toggle = document.querySelector('button[aria-label^="Theme:"]');
      const watched = [toggle, ...document.querySelectorAll('main button')];
      const look = () => watched.map((el) => { const s = getComputedStyle(el); return `${s.color} ${s.backgroundColor} ${s.borderColor}`; });
      const before = look();
      toggle.click();
      const now = look();
      await new Promise((r) => setTimeout(r, 400));
      return { before, now, settled: look() };
    });
    assert.notDeepEqual(samples.before, samples.settled, 'the theme changed');
    assert.deepEqual(samples.now, samples.settled);
  });
});
