// The project workspace in the real application: the page tree (selecting,
// creating, moving by drag and drop, deleting), the outline, following changes
// made outside the application, saving, and the unsaved-changes guard on
// leaving the project and on closing the window.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { promisify } from 'node:util';
import {
  assertAccessible, captureWindow, makeDemoProject, openProject, screenshots, sendKeys, setTheme, startSession, treeRow, typeIntoField, typeText,
  waitFor, xWindowId, pageOrigin,
} from './lib.mjs';

const execFileP = promisify(execFile);
const demo = makeDemoProject();
const docs = join(demo, '.project', 'docs');
// The window's title names the page, then the project.
const WINDOW = '.* — acme-handbook';
// The guides folder's number changes as pages move above it.
const deployment = () => {
  const guides = readdirSync(docs).find((n) => /^\d+-guides$/.test(n));
  return join(docs, guides, '01-deployment.md');
};

describe('the project workspace', () => {
  let browser;

  before(async () => {
    mkdirSync(screenshots, { recursive: true });
    browser = await startSession();
    await openProject(browser, demo);
  });

  after(async () => {
    await browser?.deleteSession().catch(() => {});
  });

  const pageTitle = () => browser.execute(() => document.querySelector('article h1')?.textContent ?? null);
  const rows = () => browser.execute(() => [...document.querySelectorAll('[role="treeitem"]')].map((r) => r.textContent));
  const row = (name) => treeRow(browser, name);
  // The native window's title (the document's own stays the application's name).
  const windowTitle = async () => {
    const id = await xWindowId(WINDOW);
    return (await execFileP('xdotool', ['getwindowname', id])).stdout.trim();
  };
  const keys = (...k) => sendKeys(WINDOW, ...k);

  // A real mouse drag (X events) from the middle of one row to a point in another. Each
  // step waits for what the page has seen, so a busy machine cannot fold or drop motion:
  // the drag has started before the pointer heads for the target, and the release comes
  // only after a dragover at the final point.
  async function drag(from, to, fraction) {
    const origin = await pageOrigin(browser);
    const box = (name) => browser.execute((n) => {
      const r = [...document.querySelectorAll('[role="treeitem"]')].find((el) => el.textContent === n).getBoundingClientRect();
      return { x: r.left, y: r.top, w: r.width, h: r.height };
    }, name);
    const a = await box(from);
    const b = await box(to);
    const at = (r, f) => ({ x: Math.round(r.x + r.w / 3), y: Math.round(r.y + r.h * f) });
    const move = (p) => execFileP('xdotool', ['mousemove', String(origin.x + p.x), String(origin.y + p.y)]);
    await browser.execute(() => {
      window.__drag = { started: false, over: null, ended: false };
      if (window.__dragWatched) return;
      window.__dragWatched = true;
      document.addEventListener('dragstart', () => (window.__drag.started = true), true);
      document.addEventListener('dragover', (e) => (window.__drag.over = { x: e.clientX, y: e.clientY }), true);
      document.addEventListener('dragend', () => (window.__drag.ended = true), true);
    });
    const seen = () => browser.execute(() => window.__drag);
    const start = at(a, 0.5);
    await move(start);
    await execFileP('xdotool', ['mousedown', '1']);
    // GTK starts a drag only once the held pointer has passed its threshold.
    let nudge = 0;
    await waitFor('the drag to start', async () => {
      if ((await seen()).started) return true;
      nudge = Math.min(nudge + 4, 24);
      await move({ x: start.x, y: start.y + (b.y > a.y ? nudge : -nudge) });
      return false;
    });
    const end = at(b, fraction);
    for (let step = 1; step <= 6; step++) {
      await move({ x: end.x, y: Math.round(start.y + ((end.y - start.y) * step) / 6) });
    }
    await waitFor('a dragover at the drop point', async () => {
      const over = (await seen()).over;
      if (over && Math.abs(over.y - end.y) <= 2) return true;
      await move({ x: end.x + 1, y: end.y });
      await move(end);
      return false;
    });
    await execFileP('xdotool', ['mouseup', '1']);
    await waitFor('the drag to end', async () => (await seen()).ended);
  }

  test('opens on the landing page with its tree, and a row opens its page', async () => {
    await waitFor('the index page', async () => (await pageTitle()) === 'ACME Handbook');
    await waitFor('the tree', async () => (await rows()).includes('Deployment'));
    assert.deepEqual((await rows()).slice(0, 3), ['ACME Handbook', 'Getting Started', 'Guides']);
    await (await row('Getting Started')).click();
    await waitFor('the page', async () => (await pageTitle()) === 'Getting Started');
    assert.equal(await windowTitle(), 'Getting Started — acme-handbook');
  });

  test('the outline lists the headings; a click scrolls to one and marks it', async () => {
    await (await row('Troubleshooting')).click();
    await waitFor('the page', async () => (await pageTitle()) === 'Troubleshooting');
    const outline = await browser.execute(() => [...document.querySelectorAll('nav[aria-labelledby="outline-title"] button')].map((b) => b.textContent));
    assert.deepEqual(outline, ['The server does not start', 'Pages load slowly']);
    await (await browser.$('//nav[@aria-labelledby="outline-title"]//button[normalize-space(.)="Pages load slowly"]')).click();
    await waitFor('the heading marked', () => browser.execute(() =>
      document.querySelector('nav[aria-labelledby="outline-title"] [aria-current="location"]')?.textContent === 'Pages load slowly'));
  });

  test('a page and a subpage are created from the tree', async () => {
    await (await browser.$('button[aria-label="New top-level page"]')).click();
    const field = await browser.$('//div[@role="dialog"]//input');
    await field.waitForDisplayed();
    await typeText('Release Notes');
    await waitFor('the example name', () => browser.execute(() => document.querySelector('[role="dialog"]').textContent.includes('03-release-notes.md')));
    await (await browser.$('//div[@role="dialog"]//button[normalize-space(.)="Create"]')).click();
    await waitFor('the new page selected', async () => (await pageTitle()) === 'Release Notes');
    assert.ok(existsSync(join(docs, '04-release-notes.md')), 'numbered after the last page');

    await (await row('Release Notes')).click({ button: 'right' });
    await (await browser.$('//div[@role="menu"]//button[normalize-space(.)="New subpage"]')).click();
    const sub = await browser.$('//div[@role="dialog"]//input');
    await sub.waitForDisplayed();
    await typeIntoField(browser, 'Version 1');
    await (await browser.$('//div[@role="dialog"]//button[normalize-space(.)="Create"]')).click();
    await waitFor('the subpage selected', async () => (await pageTitle()) === 'Version 1');
    assert.ok(existsSync(join(docs, '04-release-notes', '01-version-1.md')));
  });

  test('a page dragged above another moves there, and into a page becomes its subpage', async () => {
    await drag('Release Notes', 'Getting Started', 0.1);
    await waitFor('the new order', async () => (await rows()).slice(0, 4).join('|') === 'ACME Handbook|Release Notes|Version 1|Getting Started')
      .catch(async (e) => assert.fail(`${e.message}; rows: ${(await rows()).join(', ')}`));
    assert.ok(existsSync(join(docs, '01-release-notes', '01-version-1.md')), 'its subpage moved with it');
    await drag('Getting Started', 'Architecture', 0.5);
    // Architecture moves up a place as Getting Started leaves the top level.
    await waitFor('the page inside Architecture', () => existsSync(join(docs, '03-architecture', '01-getting-started.md')));
    await waitFor('the tree to show it there', async () => (await rows()).slice(-2).join('|') === 'Architecture|Getting Started');
  });

  test('a page is deleted from its context menu', async () => {
    await (await row('Version 1')).click({ button: 'right' });
    await (await browser.$('//div[@role="menu"]//button[contains(normalize-space(.), "Delete")]')).click();
    await (await browser.$('//div[@role="dialog"]//button[normalize-space(.)="Delete"]')).click();
    await waitFor('the row gone', async () => !(await rows()).includes('Version 1'));
    assert.equal(existsSync(join(docs, '01-release-notes', '01-version-1.md')), false);
  });

  test('changes made outside the application reach the tree and the page shown', async () => {
    await (await row('Deployment')).click();
    await waitFor('the page', async () => (await pageTitle()) === 'Deployment');
    const file = deployment();
    writeFileSync(file, `${readFileSync(file, 'utf8')}\nEdited outside the app.\n`);
    writeFileSync(join(docs, '09-faq.md'), '# FAQ\n');
    await waitFor('the page re-read', () => browser.execute(() => document.querySelector('article').textContent.includes('Edited outside the app.')));
    await waitFor('the new page in the tree', async () => (await rows()).includes('FAQ'));
  });

  test('the workspace passes the accessibility check in both themes', async () => {
    await assertAccessible(browser, WINDOW, 'the workspace');
    for (const theme of ['light', 'dark']) {
      await setTheme(browser, WINDOW, theme);
      await captureWindow(browser, join(screenshots, `workspace-${theme}.png`));
    }
  });

  test('an edit is saved with Ctrl+S; leaving with a draft asks first', async () => {
    await (await row('Deployment')).click();
    await waitFor('the page', async () => (await pageTitle()) === 'Deployment');
    await keys('ctrl+e');
    const editor = await browser.$('.ProseMirror');
    await editor.waitForDisplayed();
    await editor.click();
    await keys('ctrl+End');
    await typeText('Saved line.');
    await waitFor('the draft in the title', async () => (await windowTitle()).startsWith('• Deployment'));
    await keys('ctrl+s');
    await waitFor('the saved file', () => readFileSync(deployment(), 'utf8').trimEnd().endsWith('Saved line.'));
    await waitFor('no draft left', async () => (await windowTitle()).startsWith('Deployment'));

    await typeText(' More.');
    await (await browser.$('//header//button[normalize-space(.)="Projects"]')).click();
    const dialog = await browser.$('//div[@role="dialog"]');
    await dialog.waitForDisplayed();
    assert.match(await dialog.getText(), /1 doc has unsaved changes\. Save before you leave the project\?/);
    await keys('Escape');
    await waitFor('the dialog closed', async () => !(await browser.$('//div[@role="dialog"]').isExisting()));
  });

  test('closing the window with a draft asks; "Don\'t Save" closes it', async () => {
    await keys('ctrl+w');
    const dialog = await browser.$('//div[@role="dialog"]');
    await dialog.waitForDisplayed();
    assert.match(await dialog.getText(), /Save before you quit\?/);
    await captureWindow(browser, join(screenshots, 'workspace-unsaved.png'));
    await keys('ctrl+d');
    await waitFor('the window to close', async () => {
      try {
        await browser.getWindowHandles();
        return (await browser.getWindowHandles()).length === 0;
      } catch {
        return true;
      }
    });
    assert.equal(readFileSync(deployment(), 'utf8').includes('More.'), false);
  });
});
