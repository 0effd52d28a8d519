// Light and dark in the real application: the pages' "system" mode follows the
// desktop's colour scheme (a stand-in settings portal on the test bus) at start
// and when it changes, and a window's own choice never leaks into what the pages
// see as the platform preference; it restyles that window's decorations and menu bar.
import assert from 'node:assert/strict';
import { execFile, execFileSync, spawn } from 'node:child_process';
import { once } from 'node:events';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { mkdirSync } from 'node:fs';
import {
  looksDark, looksLight, menuBarLook, productName, scratchDir, screenshots, startSession, waitFor, xWindowId,
} from './lib.mjs';

const execFileP = promisify(execFile);
const DARK = 1;
const LIGHT = 2;

// Builds and starts the stand-in portal; resolves once it owns its bus name.
async function startPortal(initial) {
  const source = fileURLToPath(new URL('./fake-settings-portal.c', import.meta.url));
  const binary = join(scratchDir('portal-'), 'fake-settings-portal');
  const gio = execFileSync('pkg-config', ['--cflags', '--libs', 'gio-2.0'], { encoding: 'utf8' }).trim().split(/\s+/);
  execFileSync('cc', ['-O0', '-o', binary, source, ...gio]);
  const child = spawn(binary, [String(initial)], { stdio: ['pipe', 'pipe', 'inherit'] });
  const lines = createInterface({ input: child.stdout });
  const [first] = await once(lines, 'line');
  assert.equal(first, 'ready');
  return {
    async set(scheme) {
      child.stdin.write(`${scheme}\n`);
      const [line] = await once(lines, 'line');
      assert.equal(line, `changed ${scheme}`);
    },
    stop: () => child.kill(),
  };
}

const pageState = (browser) =>
  browser.execute(() => ({
    prefersDark: window.matchMedia('(prefers-color-scheme: dark)').matches,
    dark: document.documentElement.classList.contains('dark'),
    mode: localStorage.getItem('docs-app:theme'),
  }));

// The picker's X window: its theme variant and the look of its menu bar.
const pickerXWindow = () => xWindowId(`^${productName}$`);

async function themeVariant(id) {
  const { stdout } = await execFileP('xprop', ['-id', id, '_GTK_THEME_VARIANT']);
  const m = /= "(.*)"/.exec(stdout);
  return m ? m[1] : null;
}

describe('theme and the desktop colour scheme', () => {
  let browser;
  let portal;

  before(async () => {
    portal = await startPortal(DARK);
    browser = await startSession();
    await waitFor('the picker to be shown', () => browser.execute(() => document.visibilityState === 'visible'));
  });

  after(async () => {
    await browser?.deleteSession().catch(() => {});
    portal?.stop();
  });

  test('"system" follows the desktop: read at start, followed when it changes', async () => {
    assert.deepEqual(await pageState(browser), { prefersDark: true, dark: true, mode: null });
    await portal.set(LIGHT);
    await waitFor('the page to turn light', async () => !(await pageState(browser)).dark);
    assert.equal((await pageState(browser)).prefersDark, false);
    await portal.set(DARK);
    await waitFor('the page to turn dark again', async () => (await pageState(browser)).dark);
    await portal.set(LIGHT);
    await waitFor('the page to turn light again', async () => !(await pageState(browser)).dark);
  });

  test('picking light, dark, then system comes back to the desktop preference', async () => {
    const toggle = async (from) => (await browser.$(`button[aria-label="Theme: ${from}"]`)).click();
    await toggle('System');
    await waitFor('mode light', async () => (await pageState(browser)).mode === 'light');
    await toggle('Light');
    await waitFor('mode dark', async () => (await pageState(browser)).dark);
    // The window's own dark choice leaves the platform preference alone.
    assert.deepEqual(await pageState(browser), { prefersDark: false, dark: true, mode: 'dark' });
    await toggle('Dark');
    await waitFor('mode system', async () => (await pageState(browser)).mode === 'system');
    await new Promise((r) => setTimeout(r, 300));
    assert.deepEqual(await pageState(browser), { prefersDark: false, dark: false, mode: 'system' });
  });

  test("a window's choice restyles its decorations and menu bar, not the page's preference", async (t) => {
    const id = await pickerXWindow();
    const shots = screenshots;
    mkdirSync(shots, { recursive: true });
    const light = { variant: await themeVariant(id), look: await menuBarLook(id, join(shots, 'menubar-light.png')) };

    await (await browser.$('button[aria-label="Theme: System"]')).click();  // light
    await (await browser.$('button[aria-label="Theme: Light"]')).click();  // dark
    await waitFor('mode dark', async () => (await pageState(browser)).dark);
    const dark = await waitFor('the dark variant on the X window', async () => {
      const variant = await themeVariant(id);
      return variant === 'dark' && { variant, look: await menuBarLook(id, join(shots, 'menubar-dark.png')) };
    });
    assert.equal((await pageState(browser)).prefersDark, false, 'the page still sees the light desktop');
    t.diagnostic(`menu bar: light ${JSON.stringify(light.look)}, dark ${JSON.stringify(dark.look)}`);
    assert.equal(light.variant, null);
    assert.ok(looksLight(light.look), `dark labels on a light bar: ${JSON.stringify(light.look)}`);
    assert.ok(looksDark(dark.look), `light labels on a dark bar: ${JSON.stringify(dark.look)}`);

    // With the desktop dark as well, the window shows GTK's own dark variant.
    await portal.set(DARK);
    await waitFor('the page preference to turn dark', async () => (await pageState(browser)).prefersDark);
    assert.equal(await themeVariant(id), 'dark');
    const same = await menuBarLook(id, join(shots, 'menubar-dark-desktop.png'));
    assert.ok(looksDark(same), `menu bar with a dark desktop: ${JSON.stringify(same)}`);

    // A light choice on a dark desktop.
    await (await browser.$('button[aria-label="Theme: Dark"]')).click();  // system: dark
    await (await browser.$('button[aria-label="Theme: System"]')).click();  // light
    await waitFor('mode light', async () => (await pageState(browser)).mode === 'light');
    await waitFor('no variant on the X window', async () => (await themeVariant(id)) === null);
    const lightOnDark = await menuBarLook(id, join(shots, 'menubar-light-dark-desktop.png'));
    assert.ok(looksLight(lightOnDark), `menu bar, light on a dark desktop: ${JSON.stringify(lightOnDark)}`);
    assert.deepEqual(await pageState(browser), { prefersDark: true, dark: false, mode: 'light' });
  });
});
