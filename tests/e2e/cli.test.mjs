// The vendor CLI seen from the real application: cloning from the stand-in cloud
// through the picker, the install dialog provisioning a private Node.js from a
// loopback download site and installing the CLI with its npm, and the update
// notice for an old CLI. Each part starts a WebKitWebDriver of its own so that
// the application gets its own HOME and a PATH built for the case.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import {
  chmodSync, closeSync, copyFileSync, existsSync, mkdirSync, openSync, readFileSync, readdirSync, readlinkSync,
  realpathSync, rmSync, statSync, symlinkSync, writeFileSync,
} from 'node:fs';
import { createServer } from 'node:http';
import { createServer as createNetServer } from 'node:net';
import { dirname, join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import {
  assertAccessible, captureWindow, invoke, productName, root, scratchDir, screenshots, sendKeys, startSession, waitFor,
} from './lib.mjs';

const standIn = join(root, 'tools', 'stand-in-cli', 'tolvarine');
const NODE_RELEASE = 'node-v22.13.0-linux-x64';
const ARCHIVE_PATH = `/dist/v22.13.0/${NODE_RELEASE}.tar.gz`;
const CLI_PACKAGE = '@tolvarine-labs/cli';

function which(program) {
  for (const dir of (process.env.PATH ?? '').split(':')) {
    const candidate = join(dir, program);
    try {
      if (statSync(candidate).isFile()) return candidate;
    } catch {
      // not in this folder
    }
  }
  throw new Error(`${program} is not on the PATH`);
}

// A bin folder with just the named programs: the application's whole PATH.
function binFolder(programs, extra = {}) {
  const dir = scratchDir('bin-');
  for (const p of programs) symlinkSync(which(p), join(dir, p));
  for (const [name, target] of Object.entries(extra)) symlinkSync(target, join(dir, name));
  return dir;
}

const freePort = () =>
  new Promise((resolve, reject) => {
    const s = createNetServer().listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
    s.on('error', reject);
  });

// A WebKitWebDriver whose application runs with exactly `env` (plus the display and bus).
async function startDriver(env) {
  const port = await freePort();
  const passed = {};
  for (const k of ['DISPLAY', 'XAUTHORITY', 'DBUS_SESSION_BUS_ADDRESS', 'XDG_RUNTIME_DIR']) {
    if (process.env[k]) passed[k] = process.env[k];
  }
  const log = join(dirname(screenshots), 'e2e-logs', `webdriver-cli-${port}.log`);
  mkdirSync(dirname(log), { recursive: true });
  const out = openSync(log, 'a');
  const driver = spawn(which('WebKitWebDriver'), [`--port=${port}`, '--host=local'], {
    env: { LANG: 'C.UTF-8', ...passed, ...env },
    stdio: ['ignore', out, out],
    detached: true, // its own process group: the application goes down with it
  });
  closeSync(out);
  await waitFor('WebKitWebDriver to answer', async () => (await fetch(`http://127.0.0.1:${port}/status`)).ok);
  const stop = async () => {
    try {
      process.kill(-driver.pid, 'SIGTERM');
    } catch {
      return;
    }
    await waitFor('WebKitWebDriver to end', () => driver.exitCode !== null || driver.signalCode !== null, {
      timeout: 3000,
    }).catch(() => process.kill(-driver.pid, 'SIGKILL'));
  };
  return { port, stop, log };
}

async function ok(browser, cmd, args) {
  const reply = await invoke(browser, cmd, args);
  assert.equal(reply.ok, true, `${cmd}: ${JSON.stringify(reply)}`);
  return reply.value;
}

const pageText = (browser, selector = 'body') =>
  browser.execute((s) => document.querySelector(s)?.innerText ?? '', selector);

const waitForText = (browser, text, selector = 'body', timeout = 20000) =>
  waitFor(`"${text}" in ${selector}`, async () => (await pageText(browser, selector)).includes(text), { timeout });

// A button by its whole text, or by a part of it when its text is split into several lines.
const clickButton = async (browser, label, scope = '', { partial = false } = {}) => {
  const match = partial ? `contains(normalize-space(.), "${label}")` : `normalize-space(.)="${label}"`;
  const button = await browser.$(`${scope}//button[${match}]`);
  await button.waitForClickable({ timeout: 20000 });
  await button.click();
};

const DIALOG = '//div[@role="dialog"]';

const focusedText = (browser) => browser.execute(() => document.activeElement?.textContent?.trim());

const typeIntoPicker = (...keys) => sendKeys(productName, ...keys);

// Real Tab and Shift+Tab, each several times round: focus never leaves `modal`. (This engine
// sends a real Shift+Tab as key "Unidentified": a trap that looks at the key name alone let
// focus walk out to the page behind the dialog.)
async function assertTabStaysIn(browser, modal) {
  const focusIn = () => browser.execute((m) => !!document.activeElement?.closest(m), modal);
  for (const key of ['shift+Tab', 'shift+Tab', 'shift+Tab', 'shift+Tab', 'Tab', 'Tab', 'Tab', 'Tab', 'Tab']) {
    await typeIntoPicker(key);
    assert.equal(await focusIn(), true, `focus left ${modal} after ${key}`);
  }
}

describe('cloud projects through the stand-in CLI', () => {
  const home = realpathSync(scratchDir('cloud-home-'));
  const cloud = join(home, 'stand-in-cloud');
  const clones = realpathSync(scratchDir('clones-'));
  let driver;
  let browser;

  before(async () => {
    const env = { ...process.env, HOME: home, TOLVARINE_STANDIN_CLOUD: cloud };
    const run = (...args) => execFileSync(standIn, args, { env, encoding: 'utf8' }).trim();
    assert.equal(run('stand-in', 'add-repo', 'Team Handbook', '--docs'), 'acme/team-handbook');
    assert.equal(run('stand-in', 'add-repo', 'Payments API'), 'acme/payments-api');
    run('stand-in', 'login-as', 'ada', '--email', 'ada@example.org', '--orgs', 'acme,beta');

    driver = await startDriver({
      HOME: home,
      PATH: binFolder(['git', 'node', 'sh'], { tolvarine: standIn }),
      TOLVARINE_STANDIN_CLOUD: cloud,
      TOLVARINE_TEST_FOLDER_DIALOG: clones,
      TOLVARINE_TRACE: '1', // the windows' steps, for a failed hand-over
    });
    browser = await startSession({ port: driver.port });
  });

  after(async () => {
    await browser?.deleteSession().catch(() => {});
    await driver?.stop();
  });

  const openFromCloud = async () => {
    await clickButton(browser, 'Open from cloud…', '', { partial: true });
    await waitFor('the cloud projects listed', async () => {
      const text = await pageText(browser, '[role="dialog"]');
      return text.includes('acme/team-handbook') && text.includes('acme/payments-api');
    });
  };

  const openWindows = async () => (await ok(browser, 'list_open_windows')).map((w) => w.project_path).filter(Boolean);

  // A clone hands over from the picker to a new window. Once in a while on a busy machine that
  // hand-over has ended the session, so a failure says what was left: the session's windows and
  // the end of the driver's log, which holds the application's own messages.
  const explained = (body) => async () => {
    try {
      await body();
    } catch (e) {
      const windows = await browser.getWindowHandles().then((h) => `${h.length} window(s) left`, (err) => `no session: ${err.message}`);
      const log = readFileSync(driver.log, 'utf8').trimEnd().split('\n').slice(-20).join('\n');
      assert.fail(`${e.message}\n${windows}; the driver's log ends:\n${log}`);
    }
  };

  test('the picker shows the signed-in account and lists the cloud projects', async () => {
    await waitForText(browser, 'Signed in as @ada · acme');
    await assertAccessible(browser, productName, 'the picker, signed in');
    await openFromCloud();
    await assertAccessible(browser, productName, 'the cloud dialog');
    const rows = await browser.execute(() =>
      [...document.querySelectorAll('[role="dialog"] ul[aria-label="Cloud projects"] button')].map((b) => b.innerText));
    assert.deepEqual(rows.map((r) => r.split('\n').map((s) => s.trim()).filter(Boolean)), [
      ['Team Handbook', 'acme/team-handbook'],
      ['Payments API', 'acme/payments-api'],
    ]);
  });

  test('real Tab and Shift+Tab keep focus inside the cloud dialog; Escape closes it', async () => {
    await assertTabStaysIn(browser, '[role="dialog"]');
    await typeIntoPicker('Escape');
    await waitFor('the dialog to close', async () => !(await browser.$(DIALOG).isExisting()));
  });

  test('cloning a project with docs opens it in its own window', explained(async () => {
    await openFromCloud();
    await clickButton(browser, 'acme/team-handbook', DIALOG, { partial: true });
    const cloned = join(clones, 'team-handbook');
    await waitFor('the project window', async () => (await openWindows()).includes(cloned), { timeout: 30000 });
    assert.equal(await browser.$(DIALOG).isExisting(), false, 'the dialog closed');
    assert.ok(existsSync(join(cloned, '.project', 'docs', 'index.md')), 'the clone has its docs');
    const origin = execFileSync('git', ['-C', cloned, 'remote', 'get-url', 'origin'], { encoding: 'utf8' }).trim();
    assert.ok(origin.startsWith(join(cloud, 'repos')), `origin ${origin} is the cloud's repository`);
    const recents = JSON.parse(readFileSync(join(home, '.tolvarine', 'docs-app', 'recent.json'), 'utf8'));
    assert.equal(recents[0].path, cloned);
  }));

  test('cloning a project without docs offers to create them, then opens it', explained(async () => {
    await openFromCloud();
    await clickButton(browser, 'acme/payments-api', DIALOG, { partial: true });
    await waitForText(browser, "Cloned payments-api, but there's no docs yet.", 'main', 30000);
    const cloned = join(clones, 'payments-api');
    assert.ok(existsSync(join(cloned, '.git')) && !existsSync(join(cloned, '.project', 'docs')));
    assert.equal((await openWindows()).includes(cloned), false, 'nothing opens before the docs exist');

    await clickButton(browser, 'Initialize docs');
    await waitFor('the project window', async () => (await openWindows()).includes(cloned), { timeout: 30000 });
    assert.ok(existsSync(join(cloned, '.project', 'docs', 'index.md')), 'index.md was created');
  }));
});

// A Node.js release of our own: its npm is a shell script that "installs" the
// stand-in CLI into the prefix it is given. Every npm run is logged (PATH and
// arguments) to TOLVARINE_E2E_NPM_LOG; an install waits for the file named by
// TOLVARINE_E2E_NPM_GATE after its first lines, so the test sees it running, and then
// fails while the file named by TOLVARINE_E2E_NPM_FAIL exists.
const FAKE_NPM = `#!/bin/sh
here=$(cd "$(dirname "$0")/.." && pwd)
if [ -n "$TOLVARINE_E2E_NPM_LOG" ]; then
  { printf 'PATH=%s\\n' "$PATH"; printf '%s\\n' "$@"; printf -- '--\\n'; } >> "$TOLVARINE_E2E_NPM_LOG"
fi
case "$1" in
  --version) echo 10.9.2; exit 0 ;;
  install) ;;
  *) echo "fake npm: unexpected command: $*" >&2; exit 2 ;;
esac
if [ "$2" != --prefix ] || [ "$4" != ${CLI_PACKAGE} ]; then
  echo "fake npm: unexpected arguments: $*" >&2; exit 2
fi
prefix=$3
echo "npm http fetch GET 200 https://registry.npmjs.org/@tolvarine-labs%2fcli 112ms"
echo "npm warn deprecated inflight@1.0.6: This module is not supported" >&2
if [ -n "$TOLVARINE_E2E_NPM_GATE" ]; then
  while [ ! -e "$TOLVARINE_E2E_NPM_GATE" ]; do sleep 0.1; done
fi
if [ -n "$TOLVARINE_E2E_NPM_FAIL" ] && [ -e "$TOLVARINE_E2E_NPM_FAIL" ]; then
  echo "npm error code EACCES: permission denied, mkdir '$prefix/node_modules'" >&2; exit 1
fi
mkdir -p "$prefix/node_modules/${CLI_PACKAGE}/bin" "$prefix/node_modules/.bin" || exit 1
cp "$here/lib/stand-in/tolvarine" "$prefix/node_modules/${CLI_PACKAGE}/bin/tolvarine" || exit 1
ln -sf "../${CLI_PACKAGE}/bin/tolvarine" "$prefix/node_modules/.bin/tolvarine" || exit 1
echo "added 1 package in 2s"
`;

// Builds the release archive; about 2 MiB, most of it incompressible, so the
// download arrives in many pieces.
function makeNodeRelease() {
  const dir = scratchDir('node-release-');
  const top = join(dir, NODE_RELEASE);
  mkdirSync(join(top, 'bin'), { recursive: true });
  mkdirSync(join(top, 'lib', 'stand-in'), { recursive: true });
  mkdirSync(join(top, 'share'), { recursive: true });
  writeFileSync(join(top, 'bin', 'npm'), FAKE_NPM);
  chmodSync(join(top, 'bin', 'npm'), 0o755);
  copyFileSync(standIn, join(top, 'lib', 'stand-in', 'tolvarine'));
  chmodSync(join(top, 'lib', 'stand-in', 'tolvarine'), 0o755);
  writeFileSync(join(top, 'share', 'payload.bin'), randomBytes(2 * 1024 * 1024));
  const archive = join(dir, `${NODE_RELEASE}.tar.gz`);
  execFileSync('tar', ['-czf', archive, '-C', dir, NODE_RELEASE]);
  return { archive, bytes: readFileSync(archive) };
}

// npm runs recorded by the fake npm: [{path, args}].
function npmRuns(logFile) {
  if (!existsSync(logFile)) return [];
  return readFileSync(logFile, 'utf8').split('--\n').filter(Boolean).map((block) => {
    const [pathLine, ...args] = block.trimEnd().split('\n');
    return { path: pathLine.slice('PATH='.length), args };
  });
}

describe('installing Node.js and the CLI from the install dialog', () => {
  const home = realpathSync(scratchDir('install-home-'));
  const work = realpathSync(scratchDir('install-work-'));
  const npmLog = join(work, 'npm.log');
  const npmGate = join(work, 'npm-gate');
  const npmFail = join(work, 'npm-fail');
  const release = makeNodeRelease();
  const requests = [];
  let releaseRest;
  const restReleased = new Promise((r) => (releaseRest = r));
  // Half the archive, then the rest once the test has seen the progress.
  const firstPart = Math.ceil(release.bytes.length / 2);
  const server = createServer(async (req, res) => {
    requests.push(`${req.method} ${req.url}`);
    if (req.url !== ARCHIVE_PATH) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'Content-Type': 'application/gzip', 'Content-Length': release.bytes.length });
    for (let at = 0; at < firstPart; at += 64 * 1024) {
      res.write(release.bytes.subarray(at, Math.min(at + 64 * 1024, firstPart)));
    }
    await restReleased;
    res.end(release.bytes.subarray(firstPart));
  });
  let driver;
  let browser;

  before(async () => {
    await new Promise((r) => server.listen(0, '127.0.0.1', r));
    driver = await startDriver({
      HOME: home,
      // No npm and no CLI anywhere: only what git, the stand-in CLI and the fake npm need.
      PATH: binFolder(['git', 'node', 'sh', 'dirname', 'mkdir', 'cp', 'ln', 'sleep']),
      TOLVARINE_NODE_DIST_BASE: `http://127.0.0.1:${server.address().port}`,
      TOLVARINE_STANDIN_CLOUD: join(home, 'cloud'),
      TOLVARINE_E2E_NPM_LOG: npmLog,
      TOLVARINE_E2E_NPM_GATE: npmGate,
      TOLVARINE_E2E_NPM_FAIL: npmFail,
    });
    browser = await startSession({ port: driver.port });
    mkdirSync(screenshots, { recursive: true });
  });

  after(async () => {
    releaseRest();
    await browser?.deleteSession().catch(() => {});
    await driver?.stop();
    server.closeAllConnections();
    server.close();
  });

  const dialogText = () => pageText(browser, '[role="dialog"]');

  test('without npm the dialog offers a private Node.js', async () => {
    await waitForText(browser, 'Tolvarine CLI not installed — needed to open cloud projects.');
    assert.deepEqual(await ok(browser, 'cli_npm_status'), { status: 'not_installed' });
    await clickButton(browser, 'Install');
    await waitForText(browser, "we couldn't find it on your machine", '[role="dialog"]');
    const text = await dialogText();
    assert.ok(text.includes('Install Node automatically (~30 MB)'), text);
    assert.ok(text.includes("I'll install it myself"), text);
    // The dialog opens on its next step, never on the close button where Enter would close it.
    assert.equal(await focusedText(browser), 'Install Node automatically (~30 MB)');
    await assertAccessible(browser, productName, 'the install dialog offering Node.js');
    await captureWindow(browser, join(screenshots, 'cli-install-needs-node.png'));
  });

  test('the download shows its progress, and the check then finds the private npm', async () => {
    await clickButton(browser, 'Install Node automatically (~30 MB)', DIALOG);
    const total = release.bytes.length;
    const mb = (n) => `${(n / 1048576).toFixed(1)} MB`;
    await waitForText(browser, `${mb(firstPart)} / ${mb(total)}`, '[role="dialog"]');
    const text = await dialogText();
    assert.ok(text.includes('Downloading Node.js…'), text);
    assert.ok(text.includes('50%'), text);
    const fill = await browser.execute(() => document.querySelector('[role="progressbar"] > div').style.width);
    assert.equal(parseFloat(fill), Number(((firstPart / total) * 100).toFixed(1)), `bar width ${fill}`);
    await assertAccessible(browser, productName, 'the install dialog downloading Node.js');
    await captureWindow(browser, join(screenshots, 'cli-install-download.png'));

    // Closed and reopened meanwhile, it shows the same download instead of offering another.
    await typeIntoPicker('Escape');
    await waitFor('the dialog to close', async () => !(await browser.$(DIALOG).isExisting()));
    await clickButton(browser, 'Install');
    await waitForText(browser, 'Downloading Node.js…', '[role="dialog"]');
    assert.equal(await browser.$(`${DIALOG}//button[contains(., "Install Node automatically")]`).isExisting(), false);

    releaseRest();
    await waitForText(browser, 'npm 10.9.2 detected', '[role="dialog"]', 30000);
    assert.deepEqual(requests, [`GET ${ARCHIVE_PATH}`]);
    const nodeRoot = join(home, '.tolvarine', 'node');
    assert.deepEqual(readdirSync(nodeRoot), [NODE_RELEASE], 'unpacked, and the archive removed');
    assert.deepEqual(await ok(browser, 'cli_npm_status'), { status: 'available', version: '10.9.2' });
  });

  test('in the ready dialog real Tab and Shift+Tab stay inside; Escape closes it', async () => {
    assert.equal(await focusedText(browser), 'Install');
    await assertAccessible(browser, productName, 'the install dialog, ready');
    await assertTabStaysIn(browser, '[role="dialog"]');
    await typeIntoPicker('Escape');
    await waitFor('the dialog to close', async () => !(await browser.$(DIALOG).isExisting()));
    await clickButton(browser, 'Install');
    await waitForText(browser, 'npm 10.9.2 detected', '[role="dialog"]');
  });

  test('"Copy command" puts the manual install command on the clipboard', async () => {
    await clickButton(browser, 'Copy command', DIALOG);
    await waitForText(browser, 'Copied!', '[role="dialog"]');
    // Paste it back with the keyboard into a field of the page.
    await browser.execute(() => {
      const field = document.createElement('textarea');
      field.id = 'paste-probe';
      document.querySelector('[role="dialog"]').append(field);
      field.focus();
    });
    await typeIntoPicker('ctrl+v');
    const pasted = await waitFor('the pasted text', () =>
      browser.execute(() => document.getElementById('paste-probe').value));
    assert.equal(pasted, 'npm install -g @tolvarine-labs/cli --foreground-scripts');
    await browser.execute(() => document.getElementById('paste-probe').remove());
  });

  test('a failed CLI install shows its output and the command; "Try again" installs', async () => {
    writeFileSync(npmFail, '');
    writeFileSync(npmGate, '');
    await clickButton(browser, 'Install', DIALOG);
    await waitForText(browser, 'If this looks like a permissions issue', '[role="dialog"]', 30000);
    assert.equal(await focusedText(browser), 'Try again');
    // The whole command is visible: it wraps instead of scrolling under its Copy button.
    const command = await browser.execute(() => {
      const code = [...document.querySelectorAll('[role="dialog"] code')].find((c) => c.textContent.startsWith('npm install'));
      return { text: code.innerText.replace(/\s+/g, ' '), clipped: code.scrollWidth > code.clientWidth };
    });
    assert.deepEqual(command, { text: 'npm install -g @tolvarine-labs/cli --foreground-scripts', clipped: false });
    await assertAccessible(browser, productName, 'the install dialog after a failure');
    await captureWindow(browser, join(screenshots, 'cli-install-failed.png'));
    rmSync(npmFail);
    rmSync(npmGate);
  });

  test('the CLI install streams npm output, cannot be closed meanwhile, and ends installed', async () => {
    await clickButton(browser, 'Try again', DIALOG);
    await waitForText(browser, 'npm warn deprecated inflight@1.0.6', '[role="log"]');
    // The button that started it is gone; the output took the focus, and scrolls by keyboard.
    assert.equal(await browser.execute(() => document.activeElement?.getAttribute('role')), 'log');
    const log = await pageText(browser, '[role="log"]');
    assert.ok(log.includes('npm http fetch GET 200'), log);
    assert.ok((await dialogText()).includes('Installing — this usually takes 20-60 seconds…'));
    assert.equal(await browser.$(`${DIALOG}//button[@aria-label="Close"]`).isEnabled(), false);
    await browser.keys('Escape');
    await browser.pause(300);
    assert.equal(await browser.$(DIALOG).isExisting(), true, 'Escape is ignored while npm runs');
    await assertAccessible(browser, productName, 'the install dialog running npm');
    await captureWindow(browser, join(screenshots, 'cli-install-npm.png'));

    writeFileSync(npmGate, '');
    await waitForText(browser, 'CLI installed. You can sign in now.', '[role="dialog"]', 30000);
    assert.equal(await focusedText(browser), 'Continue');
    await assertAccessible(browser, productName, 'the install dialog, installed');
    // The picker asked for the account again: the stand-in CLI now answers.
    await waitForText(browser, 'Not signed in to Tolvarine Cloud', 'main');
    await clickButton(browser, 'Continue', DIALOG);
    await waitFor('the dialog to close', async () => !(await browser.$(DIALOG).isExisting()));
    // "Install" went away with the CLI's arrival; focus went to what replaced it.
    assert.equal(await focusedText(browser), 'Sign in');

    const privateBin = join(home, '.tolvarine', 'node', NODE_RELEASE, 'bin');
    const installs = npmRuns(npmLog).filter((r) => r.args[0] === 'install');
    assert.equal(installs.length, 2, 'the failed install and the one that worked');
    assert.deepEqual(installs[1].args, [
      'install', '--prefix', join(home, '.tolvarine', 'cli'), CLI_PACKAGE, '--foreground-scripts', '--no-progress',
    ]);
    assert.ok(installs[1].path.startsWith(`${privateBin}:`), `npm's PATH starts with the private bin: ${installs[1].path}`);
    const cli = join(home, '.tolvarine', 'cli', 'node_modules', '.bin', 'tolvarine');
    assert.equal(readlinkSync(cli), `../${CLI_PACKAGE}/bin/tolvarine`);
    assert.match(await ok(browser, 'cli_version'), /^0\.9\.6/);
  });
});

describe('the update notice for an old CLI', () => {
  const home = realpathSync(scratchDir('update-home-'));
  const work = realpathSync(scratchDir('update-work-'));
  const npmGate = join(work, 'npm-gate');
  let driver;
  let browser;

  before(async () => {
    // A private Node.js is already in place; an old CLI is on the PATH.
    const release = makeNodeRelease();
    const nodeRoot = join(home, '.tolvarine', 'node');
    mkdirSync(nodeRoot, { recursive: true });
    execFileSync('tar', ['-xzf', release.archive, '-C', nodeRoot]);
    const oldCli = join(work, 'tolvarine');
    writeFileSync(oldCli, `#!/bin/sh\nTOLVARINE_STANDIN_VERSION=0.9.4 exec '${standIn}' "$@"\n`);
    chmodSync(oldCli, 0o755);

    driver = await startDriver({
      HOME: home,
      PATH: binFolder(['git', 'node', 'sh', 'dirname', 'mkdir', 'cp', 'ln', 'sleep'], { tolvarine: oldCli }),
      TOLVARINE_STANDIN_CLOUD: join(home, 'cloud'),
      TOLVARINE_E2E_NPM_GATE: npmGate,
    });
    browser = await startSession({ port: driver.port });
  });

  after(async () => {
    await browser?.deleteSession().catch(() => {});
    await driver?.stop();
  });

  test('"Update now" installs the CLI and the notice goes once the new version is read', async () => {
    const notice = '[role="alertdialog"]';
    await waitForText(browser, 'Tolvarine CLI update required', notice);
    assert.ok((await pageText(browser, notice)).includes('This app needs CLI 0.9.5 or newer to push to cloud projects. You have 0.9.4.'));
    assert.equal(await focusedText(browser), 'Update now');
    mkdirSync(screenshots, { recursive: true });
    await captureWindow(browser, join(screenshots, 'cli-update-notice.png'));
    await assertAccessible(browser, productName, 'the update notice');
    await assertTabStaysIn(browser, notice);
    await typeIntoPicker('Escape');
    await waitFor('the notice to be dismissed', async () => !(await browser.$('//div[@role="alertdialog"]').isExisting()));

    // A new document asks for the version again, and the notice is back.
    await browser.refresh();
    await waitForText(browser, 'Tolvarine CLI update required', notice);

    await clickButton(browser, 'Update now', '//div[@role="alertdialog"]');
    await waitForText(browser, 'npm warn deprecated inflight@1.0.6', `${notice} [role="log"]`);
    assert.ok((await pageText(browser, notice)).includes('Updating…'));
    await browser.keys('Escape');
    await browser.pause(300);
    assert.equal(await browser.$('//div[@role="alertdialog"]').isExisting(), true, 'Escape is ignored while updating');

    writeFileSync(npmGate, '');
    await waitFor('the notice to go', async () => !(await browser.$('//div[@role="alertdialog"]').isExisting()), {
      timeout: 30000,
    });
    assert.match(await ok(browser, 'cli_version'), /^0\.9\.6/);
  });
});
