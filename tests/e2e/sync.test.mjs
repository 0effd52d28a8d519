// Publishing, pulling and resolving conflicts in the real application against real git:
// the project ("alice") and a second clone ("bob") share one local bare "cloud".
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import {
  assertAccessible, captureWindow, endSession, makeDemoProject, openProject, scratchDir, screenshots, sendKeys, setTheme, startSession, treeRow,
  waitFor,
} from './lib.mjs';

const GIT_ENV = { ...process.env, GIT_CONFIG_NOSYSTEM: '1', GIT_CONFIG_GLOBAL: '/dev/null', GIT_TERMINAL_PROMPT: '0' };
const git = (cwd, ...args) => execFileSync('git', ['-C', cwd, ...args], { encoding: 'utf8', env: GIT_ENV, stdio: ['ignore', 'pipe', 'pipe'] }).trim();
/** Like `git`, for commands expected to fail (a conflicting pull): their output. */
const gitFailing = (cwd, ...args) => {
  try {
    git(cwd, ...args);
  } catch (e) {
    return String(e.stdout) + String(e.stderr);
  }
  assert.fail(`git ${args.join(' ')} should have failed`);
};

const alice = makeDemoProject('sync');
const docs = join(alice, '.project', 'docs');
const cloud = git(alice, 'remote', 'get-url', 'origin');
const bob = join(scratchDir('bob-'), 'handbook');
const WINDOW = '.* — acme-handbook';

const SCREENS = `---
title: Screens
icon: layout
---

# Screens

The sign-in screen:

\`\`\`vimora:SignIn
element button 40 40 120 36 "Sign in"
\`\`\`

Status: draft.
`;

const write = (repo, rel, text) => writeFileSync(join(repo, rel), text);
const read = (repo, rel) => readFileSync(join(repo, rel), 'utf8');
/** Bob changes `rel` and pushes it to the cloud. */
function bobPushes(rel, text, message = `bob: ${rel}`) {
  git(bob, 'pull', '-q', '--no-rebase');
  write(bob, rel, text);
  git(bob, 'add', '-A');
  git(bob, 'commit', '-q', '-m', message);
  git(bob, 'push', '-q');
}
/** What the cloud holds at `rel`. */
const inCloud = (rel) => git(cloud, 'show', `main:${rel}`);

describe('sync, publish and conflicts', () => {
  let browser;

  before(async () => {
    mkdirSync(screenshots, { recursive: true });
    write(alice, '.project/docs/04-screens.md', SCREENS);
    git(alice, 'add', '-A');
    git(alice, 'commit', '-q', '-m', 'Add screens');
    git(alice, 'push', '-q');
    execFileSync('git', ['clone', '-q', cloud, bob], { env: GIT_ENV });
    git(bob, 'config', 'user.name', 'Bob');
    git(bob, 'config', 'user.email', 'bob@example.com');
    browser = await startSession();
    await openProject(browser, alice);
  });

  after(async () => {
    await endSession(browser);
  });

  const button = (text) => browser.$(`//button[normalize-space(.)="${text}"]`);
  // "Push {n}" in the status bar, whatever the count of commits waiting.
  const pushButton = () => browser.$('//footer//button[starts-with(normalize-space(.), "Push ")]');
  const click = async (text) => {
    const b = await button(text);
    await b.waitForClickable({ timeout: 10000, timeoutMsg: `"${text}" to be clickable` });
    await b.click();
  };
  const dialogText = () => browser.execute(() => document.querySelector('[role="dialog"]')?.textContent ?? '');
  // Every live line (toasts, dialogs' status lines) at once: a toast is one of them.
  const toastText = () => browser.execute(() => [...document.querySelectorAll('[role="status"], [role="alert"]')].map((e) => e.textContent).join('\n'));
  const waitToast = async (part) => {
    let last = '';
    await waitFor(`a toast with "${part}"`, async () => (last = await toastText()).includes(part), { timeout: 20000 }).catch((e) => {
      throw new Error(`${e.message}; shown: ${JSON.stringify(last)}`);
    });
  };
  const waitDialog = (part) => waitFor(`a dialog with "${part}"`, async () => (await dialogText()).includes(part), { timeout: 20000 });
  const noDialog = () => waitFor('the dialog to close', async () => (await dialogText()) === '', { timeout: 20000 });
  const keys = (...k) => sendKeys(WINDOW, ...k);
  const shot = (name) => captureWindow(browser, join(screenshots, name));
  /** `{name}-light.png` and `{name}-dark.png`; the window is left dark. */
  const shotBothThemes = async (name) => {
    for (const theme of ['light', 'dark']) {
      await setTheme(browser, WINDOW, theme);
      await shot(`${name}-${theme}.png`);
    }
  };

  test('a change written to a page is published with the generated message, by keyboard', async () => {
    write(alice, '.project/docs/02-guides.md', read(alice, '.project/docs/02-guides.md') + '\nUpdated by alice.\n');
    await click('Publish 1');
    await waitDialog('Save changes to cloud');
    const message = await browser.execute(() => document.querySelector('[role="dialog"] textarea')?.value);
    assert.equal(message, 'Update 02-guides.md');
    await keys('ctrl+Return');
    await waitToast('Published ');
    await noDialog();
    assert.match(inCloud('.project/docs/02-guides.md'), /Updated by alice\./);
    assert.equal(git(cloud, 'log', '-1', '--format=%s', 'main'), 'Update 02-guides.md');
  });

  test('the status bar and the publish dialog pass the accessibility check and are captured in both themes', async () => {
    write(alice, '.project/docs/02-guides.md', read(alice, '.project/docs/02-guides.md') + '\nMore.\n');
    await waitFor('the publish button', async () => (await button('Publish 1')).isExisting());
    await shotBothThemes('sync-status-bar');
    await click('Publish 1');
    await waitDialog('Changes (1)');
    await assertAccessible(browser, WINDOW, 'the publish dialog');
    await shotBothThemes('sync-publish-dialog');
    await setTheme(browser, WINDOW, 'light');
    await keys('Escape');
    await noDialog();
  });

  test('a push the cloud rejects waits for "Pull then publish", which merges and publishes', async () => {
    bobPushes('.project/docs/01-getting-started.md', read(bob, '.project/docs/01-getting-started.md') + '\nBob was here.\n');
    await click('Publish 1');
    await waitDialog('Save changes to cloud');
    await click('Publish');
    await waitDialog("We saved your commit locally — pull the cloud changes first, then we'll publish.");
    await click('Pull then publish');
    await waitToast('Published ');
    await noDialog();
    assert.match(inCloud('.project/docs/02-guides.md'), /More\./);
    assert.match(inCloud('.project/docs/01-getting-started.md'), /Bob was here\./);
  });

  test('the pull prompt offers new cloud commits when the window opens, and pulls them', async () => {
    bobPushes('.project/docs/02-guides/01-deployment.md', '# Deployment\n\nNew pipeline.\n');
    await openProject(browser, alice);
    await waitDialog('1 new change in the cloud');
    await keys('Return'); // "Pull now" has the focus
    await noDialog();
    await waitFor('the pulled page on disk', () => read(alice, '.project/docs/02-guides/01-deployment.md').includes('New pipeline.'));
  });

  test('a file outside the docs in the way of a pull is set aside for it and comes back', async () => {
    bobPushes('.project/docs/02-guides/02-troubleshooting.md', '# Troubleshooting\n\nRestart it.\n');
    write(alice, 'src/server.py', '# work in progress\n');
    await openProject(browser, alice);
    await waitDialog('1 new change in the cloud');
    await assertAccessible(browser, WINDOW, 'the pull prompt');
    await keys('Return'); // "Pull now"
    await waitDialog('Files outside your docs are in the way');
    assert.match(await dialogText(), /src\/server\.py/);
    await assertAccessible(browser, WINDOW, 'the files in the way');
    await setTheme(browser, WINDOW, 'light');
    await shot('sync-files-in-the-way-light.png');
    await keys('Return'); // "Set aside & continue"
    await waitToast('Pulled — your outside files are back where you left them');
    await noDialog();
    assert.equal(read(alice, 'src/server.py'), '# work in progress\n');
    assert.match(read(alice, '.project/docs/02-guides/02-troubleshooting.md'), /Restart it\./);
    assert.equal(git(alice, 'stash', 'list'), '');
    git(alice, 'checkout', '--', 'src/server.py');
  });

  test('a pull that conflicts on two pages is resolved page by page and the merge reaches the cloud without markers', async () => {
    git(bob, 'pull', '-q', '--no-rebase');
    write(bob, '.project/docs/02-guides.md', read(bob, '.project/docs/02-guides.md').replace('every week.', 'every week, says Bob.'));
    write(bob, '.project/docs/04-screens.md', SCREENS.replace('Status: draft.', 'Status: approved by Bob.'));
    git(bob, 'commit', '-q', '-am', 'bob: two pages');
    git(bob, 'push', '-q');
    write(alice, '.project/docs/02-guides.md', read(alice, '.project/docs/02-guides.md').replace('every week.', 'every week, says Alice.'));
    write(alice, '.project/docs/04-screens.md', SCREENS.replace('Status: draft.', 'Status: in review by Alice.'));
    await click('Publish 2');
    await click('Publish');
    await click('Pull then publish');
    await waitDialog('2 files have conflicting changes');
    await assertAccessible(browser, WINDOW, 'the conflicts dialog');
    await shotBothThemes('sync-conflicts-dialog');
    await setTheme(browser, WINDOW, 'light');

    // The first page: keep mine in its conflict block.
    await browser.$('//li[.//span[normalize-space(.)="02-guides.md"]]//button[normalize-space(.)="Resolve"]').click();
    await waitFor('the conflict block', async () => (await browser.$('section[aria-label="Conflicting change"]')).isExisting());
    await waitFor('the banner counting the block', async () => (await button('1 left')).isExisting());
    await shotBothThemes('sync-conflict-block');
    await assertAccessible(browser, WINDOW, 'a conflict block and the merge banner');
    await setTheme(browser, WINDOW, 'light');
    await click('Keep mine');
    await click('Mark file resolved');
    await waitToast('02-guides.md resolved (1/2)');
    await waitDialog('1 left');

    // The second page, with front matter and a wireframe: merged by hand.
    await browser.$('//li[.//span[normalize-space(.)="04-screens.md"]]//button[normalize-space(.)="Resolve"]').click();
    await click('Edit manually');
    const area = await browser.$('textarea[aria-label="Merged text"]');
    await area.waitForExist();
    await area.setValue('Status: approved by Bob, reviewed by Alice.');
    await click('Use this');
    await click('Mark file resolved');
    await waitToast('Merge committed (');
    assert.throws(() => git(alice, 'rev-parse', '-q', '--verify', 'MERGE_HEAD'), 'git is no longer merging');
    await waitFor('the banner to go', async () => !(await browser.$('[aria-label="Merge in progress"]').isExisting()));

    const merged = read(alice, '.project/docs/04-screens.md');
    assert.match(merged, /^---\ntitle: Screens\nicon: layout\n---\n/);
    assert.match(merged, /```vimora:SignIn\nelement button 40 40 120 36 "Sign in"\n```/);
    assert.match(merged, /Status: approved by Bob, reviewed by Alice\./);

    await waitFor('the push button', async () => (await pushButton()).isExisting());
    await (await pushButton()).click();
    await waitDialog('waiting to push to the cloud');
    await click('Push');
    await waitToast('Pushed');
    for (const rel of ['.project/docs/02-guides.md', '.project/docs/04-screens.md']) {
      assert.doesNotMatch(inCloud(rel), /^(<<<<<<<|=======|>>>>>>>)/m, `${rel} holds no markers in the cloud`);
    }
    assert.match(inCloud('.project/docs/02-guides.md'), /every week, says Alice\./);
    assert.match(inCloud('.project/docs/04-screens.md'), /reviewed by Alice/);
  });

  test('a window opened during a merge takes it up, and "Discard all and use cloud" ends it with the cloud\'s text', async () => {
    bobPushes('.project/docs/index.md', read(bob, '.project/docs/index.md').replace('Welcome to', 'Bob welcomes you to'));
    write(alice, '.project/docs/index.md', read(alice, '.project/docs/index.md').replace('Welcome to', 'Alice welcomes you to'));
    git(alice, 'commit', '-q', '-am', 'alice: welcome');
    gitFailing(alice, 'pull', '--no-rebase');
    await openProject(browser, alice);
    await waitDialog('1 file has conflicting changes');
    // By keyboard: from "Resolve" to "Discard all and use cloud", then the confirmation.
    await keys('Tab', 'Return');
    await waitDialog("This drops every local change since the cloud version. It can't be undone.");
    await keys('Return');
    await waitToast('Reset to origin/main');
    await noDialog();
    assert.match(read(alice, '.project/docs/index.md'), /Bob welcomes you to/);
    assert.equal(git(alice, 'status', '--porcelain'), '');
  });

  test('a conflicting file outside the docs is resolved from the dialog and the merge concluded', async () => {
    bobPushes('src/server.py', '# bob\n');
    write(alice, 'src/server.py', '# alice\n');
    write(alice, '.project/docs/02-guides/01-deployment.md', '# Deployment\n\nNew pipeline, run by the new server.\n');
    git(alice, 'commit', '-q', '-am', 'alice: server and its docs');
    await openProject(browser, alice);
    await waitFor('the push button', async () => (await button('Push 1')).isExisting(), { timeout: 20000 });
    await click('Push 1');
    await click('Push');
    await click('Pull then publish');
    await waitDialog('1 file has conflicting changes');
    await click('Keep mine');
    await waitToast('Merge committed (');
    assert.equal(read(alice, 'src/server.py'), '# alice\n');
    assert.equal(git(alice, 'status', '--porcelain'), '');
  });

  test('an unreachable cloud is explained', async () => {
    git(alice, 'remote', 'set-url', 'origin', 'http://127.0.0.1:9/handbook.git');
    try {
      write(alice, '.project/docs/02-guides.md', read(alice, '.project/docs/02-guides.md') + '\nOffline note.\n');
      await click('Publish 1');
      await click('Publish');
      await waitToast("Pushed locally only — cloud is unreachable: fatal: unable to access 'http://127.0.0.1:9/handbook.git/'");
      // The commit is kept, and offered for pushing.
      await waitFor('the push button', async () => (await pushButton()).isExisting());
    } finally {
      git(alice, 'remote', 'set-url', 'origin', cloud);
    }
  });
});
