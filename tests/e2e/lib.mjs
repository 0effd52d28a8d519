// Shared helpers: the WebDriver session, the command bridge seen from a page,
// demo projects and screenshots.
import { execFile, execFileSync, spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync } from 'node:fs';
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
