// Wireframes in the source editor of the real application: a `vimora` fence
// takes the wireframe colours, a wrong line typed into it gets its diagnostic
// after the pause, F8 shows it and Ctrl+. runs its fix, and the editor with
// the issue shown passes the accessibility check in both themes.
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import {
  assertAccessible, captureWindow, endSession, makeDemoProject, openProject, screenshots, sendKeys, setTheme, startSession, treeRow, typeText, waitFor,
} from './lib.mjs';

const demo = makeDemoProject();
const WINDOW = '.* — acme-handbook';
const file = join(demo, '.project', 'docs', '05-wireframes.md');

const PAGE = `---
title: Wireframes
icon: LayoutTemplate
---

# Wireframes

\`\`\`vimora:Login
# the sign-in form
element button 40 40 120 36 "Sign in"
\`\`\`
`;
writeFileSync(file, PAGE);

const rgb = (hex) => `rgb(${[1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16)).join(', ')})`;

describe('wireframes in the source editor', () => {
  let browser;

  before(async () => {
    mkdirSync(screenshots, { recursive: true });
    browser = await startSession();
    await openProject(browser, demo);
  });

  after(async () => {
    await endSession(browser);
  });

  const keys = (...k) => sendKeys(WINDOW, ...k);
  const sourceText = () => browser.execute(() => [...document.querySelectorAll('.cm-line')].map((l) => l.textContent).join('\n'));
  /** Colour, weight and style of the text `text` in the line starting with `line`. */
  const look = (line, text) =>
    browser.execute((l, t) => {
      const row = [...document.querySelectorAll('.cm-line')].find((el) => el.textContent.startsWith(l));
      const walker = document.createTreeWalker(row, NodeFilter.SHOW_TEXT);
      while (walker.nextNode() && !walker.currentNode.textContent.includes(t));
      const style = getComputedStyle(walker.currentNode.parentElement);
      return { color: style.color, weight: style.fontWeight, italic: style.fontStyle === 'italic' };
    }, line, text);
  const shownIssue = () => browser.execute(() => document.querySelector('.cm-tooltip-lint')?.textContent ?? '');

  test('a vimora fence is highlighted in the wireframe colours', async () => {
    await (await treeRow(browser, 'Wireframes')).click();
    await waitFor('the page', () => browser.execute(() => document.querySelector('article h1')?.textContent === 'Wireframes'));
    await keys('ctrl+e');
    await (await browser.$('//div[@role="tablist"][@aria-label="Editor flavor"]//button[normalize-space(.)="Markdown"]')).click();
    await (await browser.$('.cm-content')).waitForDisplayed();
    await setTheme(browser, WINDOW, 'light');
    await waitFor('the fence highlighted', async () => (await look('element button', 'element')).color === rgb('#1a5590'));
    assert.deepEqual(await look('element button', 'element'), { color: rgb('#1a5590'), weight: '600', italic: false });
    assert.equal((await look('element button', 'button')).color, rgb('#1e293b'));
    assert.equal((await look('element button', '"Sign in"')).color, rgb('#047857'));
    assert.equal((await look('element button', '120')).color, rgb('#b45309'));
    assert.deepEqual(await look('# the sign-in form', 'the sign-in form'), { color: rgb('#64748b'), weight: '400', italic: true });
    // Markdown keeps its own colours outside the fence: the heading takes the keyword colour, bold.
    assert.deepEqual(await look('# Wireframes', 'Wireframes'), { color: rgb('#1a5590'), weight: '700', italic: false });
    await setTheme(browser, WINDOW, 'dark');
    assert.equal((await look('element button', 'element')).color, rgb('#7dd3fc'));
  });

  test('a wrong line gets its diagnostic, shown and fixed by keyboard', async () => {
    await (await browser.$('.cm-content')).click();
    await keys('ctrl+End', 'Up', 'Up', 'End');
    await keys('Return');
    await typeText('element button 40 90 120 36 id=cancel');
    await waitFor('the typed line', async () => (await sourceText()).includes('36 id=cancel'));
    await waitFor('the diagnostic', () => browser.execute(() => document.querySelector('.cm-gutter-lint .cm-lint-marker-error') !== null));

    await keys('ctrl+Home', 'F8');
    await waitFor('the issue shown', async () => (await shownIssue()) !== '');
    const issue = await shownIssue();
    assert.match(issue, /^element line is missing the required label slot/);
    assert.match(issue, /insert `""` after H/);
    assert.match(issue, /vimora\/missing-label$/);
    await assertAccessible(browser, WINDOW, 'the source editor with a wireframe issue');
    for (const theme of ['light', 'dark']) {
      await setTheme(browser, WINDOW, theme);
      await captureWindow(browser, join(screenshots, `vimora-source-${theme}.png`));
    }

    await keys('ctrl+period');
    await waitFor('the fixed line', async () => (await sourceText()).includes('element button 40 90 120 36 "" id=cancel'));
    await waitFor('no issue left', () => browser.execute(() => document.querySelector('.cm-lint-marker-error') === null));

    await keys('ctrl+s');
    await waitFor('the saved page', () => readFileSync(file, 'utf8').includes('"" id=cancel'));
    assert.equal(
      readFileSync(file, 'utf8'),
      PAGE.replace('"Sign in"\n', '"Sign in"\nelement button 40 90 120 36 "" id=cancel\n'),
    );
  });
});
