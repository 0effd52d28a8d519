// Shared helpers: the WebDriver session, the command bridge seen from a page,
// demo projects and screenshots.
import assert from 'node:assert/strict';
import { execFile, execFileSync, spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { remote } from 'webdriverio';

const need = (name) => {
  const v = process.env[name];
  if (!v) throw new Error(`${name} is not set: start the tests with tests/e2e/run.sh`);
  return v;
};

export const build = need('TOLVARINE_E2E_BUILD');
export const root = need('TOLVARINE_E2E_ROOT');
export const app = join(build, 'tolvarine-docs');
export const screenshots = join(build, 'screenshots');
const scratch = need('TOLVARINE_E2E_SCRATCH');

export const productName = 'Tolvarine Docs';

// `port`: a WebKitWebDriver of the test's own, e.g. one started with another environment for the app.
// `binary`: the program the driver starts, e.g. a wrapper that adds settings to the environment.
export async function startSession({ port = Number(need('TOLVARINE_E2E_PORT')), binary = app } = {}) {
  try {
    return await newSession(port, binary);
  } catch (e) {
    // The driver sometimes launches the program before its inspector server listens; the
    // program cannot connect, the driver launches a second one, and that one finds the
    // first still holding the application's bus name and exits. A new session starts clean.
    console.error(`startSession: ${e.message}; trying once more`);
    return newSession(port, binary);
  }
}

// Ends a file's session and forgets what its windows stored (theme, editor flavour):
// every window shares that storage, and the next file starts as a new user would.
export async function endSession(browser) {
  await browser?.execute(() => localStorage.clear()).catch(() => {});
  await browser?.deleteSession().catch(() => {});
}

function newSession(port, binary) {
  return remote({
    hostname: '127.0.0.1',
    port,
    path: '/',
    logLevel: 'warn',
    connectionRetryCount: 0,
    // A hung driver call fails its test instead of the whole run.
    connectionRetryTimeout: 30000,
    capabilities: {
      // The driver refuses the session unless this equals the application's own name.
      browserName: productName,
      'wdio:enforceWebDriverClassic': true,
      'webkitgtk:browserOptions': { binary, args: ['--automation'] },
    },
  });
}

export async function waitFor(what, probe, { timeout = 10000, interval = 100 } = {}) {
  const end = Date.now() + timeout;
  let last;
  for (;;) {
    try {
      last = await probe();
      if (last) return last;
    } catch (e) {
      last = e;
    }
    if (Date.now() > end) {
      const detail = last instanceof Error ? last.message : JSON.stringify(last);
      throw new Error(`timed out after ${timeout} ms waiting for ${what} (last: ${detail})`);
    }
    await new Promise((r) => setTimeout(r, interval));
  }
}

// Calls a backend command from inside the current page, exactly as the UI does,
// and returns the parsed reply {ok, value} or {ok: false, error}.
export async function invoke(browser, cmd, args = {}) {
  const out = await browser.execute(async (cmd, args) => {
    try {
      const text = await window.webkit.messageHandlers.ipc.postMessage(JSON.stringify({ cmd, args }));
      return { text: String(text) };
    } catch (e) {
      return { thrown: String((e && e.message) || e) };
    }
  }, cmd, args);
  if (out.thrown !== undefined) throw new Error(`ipc ${cmd} threw in the page: ${out.thrown}`);
  return JSON.parse(out.text);
}

// A new empty folder inside the run's scratch area.
export const scratchDir = (prefix) => mkdtempSync(join(scratch, prefix));

// A script that starts `program` with `env` added. WebKitWebDriver starts the program it is
// given with its own environment, so settings reach the application this way.
export function programWithEnv(program, env) {
  const script = join(scratchDir('program-'), 'run.sh');
  const exports = Object.entries(env).map(([name, value]) => `export ${name}='${value}'\n`).join('');
  writeFileSync(script, `#!/bin/sh\n${exports}exec '${program}' "$@"\n`, { mode: 0o755 });
  return script;
}

// A fresh demo project under a parent folder whose name needs URL encoding.
export function makeDemoProject(parentName = 'R&D docs #2') {
  const parent = join(scratchDir('projects-'), parentName);
  mkdirSync(parent, { recursive: true });
  const out = execFileSync(join(root, 'scripts', 'demo-project.sh'), [parent], { encoding: 'utf8' });
  return out.trim();
}

// Runs a program and reports its exit code, output and how long it took.
export function runTimed(file, args, { timeout = 15000 } = {}) {
  return new Promise((resolve) => {
    const started = performance.now();
    const child = spawn(file, args, { stdio: ['ignore', 'pipe', 'pipe'] });
    let output = '';
    child.stdout.on('data', (d) => (output += d));
    child.stderr.on('data', (d) => (output += d));
    const timer = setTimeout(() => child.kill('SIGKILL'), timeout);
    child.on('close', (code, signal) => {
      clearTimeout(timer);
      resolve({ code, signal, output, ms: performance.now() - started });
    });
  });
}

const execFileP = promisify(execFile);

// Width, height and number of distinct colours of a PNG, read by ImageMagick.
export async function pngStats(file) {
  const sig = readFileSync(file).subarray(0, 8).toString('hex');
  if (sig !== '89504e470d0a1a0a') throw new Error(`${file} is not a PNG`);
  const { stdout } = await execFileP('identify', ['-format', '%w %h %k', file]);
  const [width, height, colours] = stdout.trim().split(/\s+/).map(Number);
  return { width, height, colours };
}

// The current window as it appears on the X screen, menu bar included (WebDriver's
// own screenshot shows the page only): cut from the screen at the window's rectangle.
export async function captureWindow(browser, file) {
  await browser.execute(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  const { x, y, width, height } = await browser.getWindowRect();
  await execFileP('import', [
    '-display', process.env.DISPLAY, '-window', 'root', '-crop', `${width}x${height}+${x}+${y}`, '+repage', file,
  ]);
  return file;
}

// Figures of the benchmarks: the value below which the share `p` of `values` lies, and the median.
export const percentile = (values, p) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * p))];
export const median = (values) => percentile(values, 0.5);

// The address of a project window's document.
export const projectUrl = (project) => `tolvarine-docs://app/index.html?path=${encodeURIComponent(project)}`;

// Turns the session's window into a project window and waits until it is shown.
export async function openProject(browser, project) {
  await browser.url(projectUrl(project));
  await waitFor('the project window to be shown', () => browser.execute(() => document.visibilityState === 'visible'));
}

// The page tree's row titled `name`.
export const treeRow = (browser, name) => browser.$(`//div[@role="treeitem"][.//span[normalize-space(.)="${name}"]]`);

// Types `text` with real key events into the focused field. The keys may still be arriving
// when this returns: wait for what they type before the next action.
export const typeText = (text, delayMs = 20) => execFileP('xdotool', ['type', '--delay', String(delayMs), text]);

// Types `text` into the focused empty field and waits until the field holds all of it, so the
// next action (a driver's click, say) cannot overtake the keys.
export async function typeIntoField(browser, text) {
  await typeText(text);
  await waitFor(`"${text}" in the field`, () => browser.execute((t) => document.activeElement?.value === t, text));
}

// The X window id of the first visible window whose title matches `pattern`.
export async function xWindowId(pattern) {
  const { stdout } = await execFileP('xdotool', ['search', '--sync', '--onlyvisible', '--name', pattern]);
  return stdout.trim().split('\n')[0];
}

// The menu bar, the strip at the top of the window above the web view: its mean
// brightness (the background) and its darkest and brightest pixels (the labels).
export async function menuBarLook(id, file) {
  await execFileP('import', ['-display', process.env.DISPLAY, '-window', id, '-crop', '400x20+0+2', '+repage', file]);
  const { stdout } = await execFileP('identify', ['-format', '%[fx:mean] %[fx:minima] %[fx:maxima]', file]);
  const [mean, min, max] = stdout.trim().split(' ').map(Number);
  return { mean, min, max };
}

export const looksLight = (l) => l.mean > 0.7 && l.min < 0.3;
export const looksDark = (l) => l.mean < 0.35 && l.max > 0.7;

// Screen position of the page's top-left corner, found by moving the real pointer.
export async function pageOrigin(browser) {
  const rect = await browser.getWindowRect();
  const at = { x: rect.x + Math.round(rect.width / 2), y: rect.y + Math.round(rect.height / 2) };
  await browser.execute(() => {
    window.__pointer = null;
    window.addEventListener('mousemove', (e) => (window.__pointer = { x: e.clientX, y: e.clientY }), { once: true });
  });
  await execFileP('xdotool', ['mousemove', String(at.x), String(at.y)]);
  await execFileP('xdotool', ['mousemove', String(at.x + 1), String(at.y + 1)]);
  const seen = await waitFor('the pointer in the page', () => browser.execute(() => window.__pointer));
  return { x: at.x + 1 - seen.x, y: at.y + 1 - seen.y };
}

// Key presses sent as real X key events to the visible window titled `title` (the driver's
// own key typing differs from real keys on this engine: no "Unidentified" Shift+Tab).
export async function sendKeys(title, ...keys) {
  const id = await xWindowId(`^${title}$`);
  await execFileP('xdotool', ['windowactivate', '--sync', id]).catch(() => {});
  await execFileP('xdotool', ['windowfocus', '--sync', id]);
  await execFileP('xdotool', ['key', '--clearmodifiers', ...keys]);
}

// Brings the window titled `title` to the light or dark theme with its own Ctrl+Shift+L,
// and waits until every colour has settled.
export async function setTheme(browser, title, theme) {
  const isDark = () => browser.execute(() => document.documentElement.classList.contains('dark'));
  if ((await isDark()) !== (theme === 'dark')) {
    await sendKeys(title, 'ctrl+shift+l');
    await waitFor(`the ${theme} theme`, async () => (await isDark()) === (theme === 'dark'));
  }
  await waitFor('the theme to settle', () =>
    browser.execute(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() =>
      r(!document.documentElement.classList.contains('theme-switching')))))));
}

const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
const AXE_RULES = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'best-practice'];

// axe-core's WCAG 2.1 A/AA and best-practice checks on the page as it is shown now.
export async function accessibilityViolations(browser) {
  if (!(await browser.execute(() => typeof window.axe === 'object'))) await browser.execute(axeSource);
  return browser.execute(async (tags) => {
    const { violations } = await window.axe.run(document, {
      runOnly: { type: 'tag', values: tags },
      resultTypes: ['violations'],
    });
    return violations.map((v) =>
      [`${v.id}: ${v.help}`, ...v.nodes.map((n) => `  ${n.target.join(' ')}: ${n.failureSummary.replace(/\s+/g, ' ')}`)].join('\n'));
  }, AXE_RULES);
}

// Checks the window titled `title` in light and in dark; fails with every violation found.
export async function assertAccessible(browser, title, what) {
  const found = [];
  for (const theme of ['light', 'dark']) {
    await setTheme(browser, title, theme);
    for (const v of await accessibilityViolations(browser)) found.push(`[${theme}] ${v}`);
  }
  assert.deepEqual(found, [], `${what}: accessibility violations\n${found.join('\n')}`);
}
