// The editors in the real application: typing in the rich editor and saving,
// switching flavours with unsaved text, the link dialog, pasted images (stored,
// and failing without leaving a temporary address), the page properties, and a
// page whose wireframe import list must survive an edit.
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, readdirSync, renameSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import {
  assertAccessible, captureWindow, makeDemoProject, openProject, screenshots, sendKeys, setTheme, startSession, treeRow, typeIntoField, typeText, waitFor,
} from './lib.mjs';

const demo = makeDemoProject();
const docs = join(demo, '.project', 'docs');
const WINDOW = '.* — acme-handbook';

const SCREENS = `---
title: Screens
vimora:
  import:
    - shared/*.md
# kept as written
---

# Screens

The login screen.

\`\`\`vimora:Login
element button 40 40 120 36 "Sign in"
\`\`\`

Closing   words, wrapped
over two lines.
`;
writeFileSync(join(docs, '04-screens.md'), SCREENS);
const screens = () => readFileSync(join(docs, '04-screens.md'), 'utf8');

describe('the editors', () => {
  let browser;

  before(async () => {
    mkdirSync(screenshots, { recursive: true });
    browser = await startSession();
    await openProject(browser, demo);
  });

  after(async () => {
    await browser?.deleteSession().catch(() => {});
  });

  const keys = (...k) => sendKeys(WINDOW, ...k);
  const row = (name) => treeRow(browser, name);
  const flavour = (name) => browser.$(`//div[@role="tablist"][@aria-label="Editor flavor"]//button[normalize-space(.)="${name}"]`);
  const rich = () => browser.$('.ProseMirror');
  const source = () => browser.$('.cm-content');
  const richText = () => browser.execute(() => document.querySelector('.ProseMirror')?.textContent ?? '');
  /** Puts the caret at the end of the rich editor's block whose text starts with `start`. */
  const caretAfter = (start) =>
    browser.execute((s) => {
      const block = [...document.querySelectorAll('.ProseMirror > *')].find((el) => el.textContent.startsWith(s));
      const range = document.createRange();
      range.selectNodeContents(block);
      range.collapse(false);
      const selection = window.getSelection();
      selection.removeAllRanges();
      selection.addRange(range);
    }, start);
  const toastText = () => browser.execute(() => document.querySelector('[role="status"], [role="alert"]')?.textContent ?? '');

  test('typing in the rich editor and saving changes only that paragraph; the import list survives', async () => {
    await (await row('Screens')).click();
    await waitFor('the page', () => browser.execute(() => document.querySelector('article h1')?.textContent === 'Screens'));
    await keys('ctrl+e');
    await (await rich()).waitForDisplayed();
    await waitFor('the page in the editor', async () => (await richText()).includes('The login screen.'));
    await (await rich()).click();
    await caretAfter('The login screen.');
    await typeText(' Updated.');
    await waitFor('the typed words in the editor', async () => (await richText()).includes('screen. Updated.'));
    await keys('ctrl+s');
    await waitFor('the saved file', () => screens().includes('The login screen. Updated.'));
    assert.equal(screens(), SCREENS.replace('The login screen.', 'The login screen. Updated.'));
  });

  test('switching flavours with unsaved text loses nothing', async () => {
    await caretAfter('The login screen. Updated.');
    await typeText(' Rich.');
    await waitFor('the typed words in the editor', async () => (await richText()).includes('Updated. Rich.'));
    await (await flavour('Markdown')).click();
    await (await source()).waitForDisplayed();
    await waitFor('the draft in the source', () =>
      browser.execute(() => document.querySelector('.cm-content').textContent.includes('Updated. Rich.')));
    await (await source()).click();
    await keys('ctrl+End');
    await typeText('Source line.');
    // Keys arrive after xdotool returns: the switch waits until the editor has them all.
    await waitFor('the typed line in the source', () =>
      browser.execute(() => document.querySelector('.cm-content').textContent.includes('Source line.')));
    await (await flavour('Rich Text')).click();
    await (await rich()).waitForDisplayed();
    await waitFor('both edits in the rich editor', async () => {
      const text = await richText();
      return text.includes('Updated. Rich.') && text.includes('Source line.');
    }).catch(async (e) => assert.fail(`${e.message}; the editor shows: ${await richText()}`));
    await keys('ctrl+s');
    await waitFor('both in the file', () => screens().includes('Updated. Rich.') && screens().includes('Source line.'));
    assert.match(screens(), /^---\ntitle: Screens\nvimora:\n {2}import:\n {4}- shared\/\*\.md\n# kept as written\n---\n/);
    assert.match(screens(), /```vimora:Login\nelement button 40 40 120 36 "Sign in"\n```/);
  });

  test('the link dialog links the selected word to a page', async () => {
    await browser.execute(() => {
      const block = [...document.querySelectorAll('.ProseMirror > p')].find((el) => el.textContent.startsWith('The login'));
      const text = block.firstChild;
      const range = document.createRange();
      range.setStart(text, 4);
      range.setEnd(text, 9);
      window.getSelection().removeAllRanges();
      window.getSelection().addRange(range);
    });
    await keys('ctrl+k');
    const search = await browser.$('//div[@role="dialog"]//input[@placeholder="Search docs…"]');
    await search.waitForDisplayed();
    await typeIntoField(browser, 'deploy');
    await (await browser.$('//div[@role="dialog"]//button[.//span[normalize-space(.)="Deployment"]]')).click();
    await keys('ctrl+s');
    await waitFor('the link in the file', () => screens().includes('The [login](02-guides/01-deployment.md) screen.'));
  });

  const pasteImage = (name) =>
    browser.execute(async (fileName) => {
      // A real PNG made by the page's own canvas.
      const canvas = document.createElement('canvas');
      canvas.width = canvas.height = 4;
      const blob = await new Promise((r) => canvas.toBlob(r, 'image/png'));
      const data = new DataTransfer();
      data.items.add(new File([blob], fileName, { type: 'image/png' }));
      const editor = document.querySelector('.ProseMirror');
      editor.focus();
      editor.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
    }, name);

  test('a pasted image is stored and the page refers to the stored file', async () => {
    await caretAfter('Closing');
    await pasteImage('shot.png');
    await keys('ctrl+s');
    await waitFor('the stored image in the file', () => /!\[shot\.png\]\(_assets\/[^)]*shot\.png\)/.test(screens()));
    assert.ok(readdirSync(join(docs, '_assets')).some((n) => /shot\.png$/.test(n)));
    assert.doesNotMatch(screens(), /blob:/);
  });

  test('an image whose upload fails leaves no temporary address', async () => {
    // A file where the asset folder should be: the store fails even for root.
    const assets = join(docs, '_assets');
    renameSync(assets, `${assets}.kept`);
    writeFileSync(assets, 'not a folder');
    try {
      await caretAfter('Closing');
      await pasteImage('broken.png');
      await waitFor('the failure toast', async () => (await toastText()).includes('Image upload failed:'));
      await waitFor('the image gone from the editor', () =>
        browser.execute(() => ![...document.querySelectorAll('.ProseMirror img')].some((i) => i.src.startsWith('blob:'))));
      await typeText(' After.');
      await waitFor('the typed words in the editor', async () => (await richText()).includes('After.'));
      await keys('ctrl+s');
      await waitFor('the file saved', () => screens().includes('After.'));
      assert.doesNotMatch(screens(), /blob:|broken\.png/);
    } finally {
      rmSync(assets);
      renameSync(`${assets}.kept`, assets);
    }
  });

  test('the properties panel sets the icon and the banner', async () => {
    await (await browser.$('button[aria-label="Pick page icon"]')).click();
    await waitFor('the icon search focused', () =>
      browser.execute(() => document.activeElement?.placeholder === 'Search icons…'))
      .catch(async (e) => assert.fail(`${e.message}; focus on ${await browser.execute(() => document.activeElement?.outerHTML.slice(0, 200))}`));
    await typeIntoField(browser, 'Rocket');
    await (await browser.$('button[title="Rocket"]')).click();
    await (await browser.$('//*[normalize-space(.)="Click to pick or drop image"]')).click();
    const shot = await browser.$('//div[@role="dialog"]//button[@title="overview.png"]');
    await shot.waitForDisplayed();
    await shot.click();
    await waitFor('the banner in the editor', () => browser.execute(() => document.querySelector('main img.object-cover') !== null));
    await keys('ctrl+s');
    await waitFor('the keys in the file', () => /\nicon: Rocket\n/.test(screens()) && /\nbanner: _assets\/overview\.png\n/.test(screens()));
    assert.match(screens(), /vimora:\n {2}import:\n {4}- shared\/\*\.md\n# kept as written\n/);
  });

  test('the source editor saves with Ctrl+S', async () => {
    await (await flavour('Markdown')).click();
    await (await source()).waitForDisplayed();
    await (await source()).click();
    await keys('ctrl+End');
    await typeText('From the source editor.');
    await waitFor('the typed line in the source', () =>
      browser.execute(() => document.querySelector('.cm-content').textContent.includes('From the source editor.')));
    await keys('ctrl+s');
    await waitFor('the saved file', () => screens().trimEnd().endsWith('From the source editor.'));
  });

  test('edit mode passes the accessibility check in both themes', async () => {
    await (await flavour('Rich Text')).click();
    await (await rich()).waitForDisplayed();
    await assertAccessible(browser, WINDOW, 'the rich editor');
    for (const theme of ['light', 'dark']) {
      await setTheme(browser, WINDOW, theme);
      await captureWindow(browser, join(screenshots, `editor-rich-${theme}.png`));
    }
  });
});
