// The visual wireframe editor in the real application, with real pointer and
// key events: a wireframe block of a page opened for visual editing, moved and
// resized with one undo step each, rubber-band selection and duplication, a
// label edited in place, two elements promoted to a component whose body is
// then edited, the palette, inspector and components panel of the side rail,
// keyboard-only editing, the saved page's Markdown, screenshots of the editor
// with its panels docked and floating in light and dark, and the accessibility
// check.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { promisify } from 'node:util';
import {
  assertAccessible, captureWindow, endSession, makeDemoProject, openProject, pageOrigin, screenshots, sendKeys, setTheme, startSession,
  treeRow, typeText, waitFor,
} from './lib.mjs';

const execFileP = promisify(execFile);
const demo = makeDemoProject();
const WINDOW = '.* — acme-handbook';
const file = join(demo, '.project', 'docs', '08-editor.md');
const PAGE = `---
title: Editor
---

Intro.

\`\`\`vimora:Login
# the sign-in form
element heading 40 20 300 32 "Sign in"
element input 40 70 240 36 "Email"
element button 40 130 120 36 "Save"
element button 200 130 120 36 "Cancel"
\`\`\`

Outro.
`;
writeFileSync(file, PAGE);

const pause = (ms) => new Promise((r) => setTimeout(r, ms));

describe('the visual wireframe editor', () => {
  let browser;
  let origin;

  before(async () => {
    mkdirSync(screenshots, { recursive: true });
    browser = await startSession();
    await openProject(browser, demo);
    await (await treeRow(browser, 'Editor')).click();
    await waitFor('the page', () => browser.execute(() => document.querySelector('article h1')?.textContent === 'Editor'));
    await sendKeys(WINDOW, 'ctrl+e');
    await (await browser.$('.ProseMirror')).waitForDisplayed();
  });

  after(async () => {
    await endSession(browser);
  });

  const keys = (...k) => sendKeys(WINDOW, ...k);
  /** The editor's state: its text, selection and the boxes of the current page's top-level items. */
  const state = () =>
    browser.execute(() => {
      const element = document.querySelector('vimora-edit');
      if (!element?.editor) return null;
      const { editor } = element;
      const boxes = Object.fromEntries(editor.currentPage.elements.filter((i) => i.id).map((i) => [i.id, editor.boxOf(i.id)]));
      return { code: editor.code, selection: editor.selection, boxes, canUndo: editor.canUndo, editing: editor.editingComponent ?? null };
    });
  /** Screen point of a document point of the canvas. */
  const at = async (x, y) => {
    const rect = await browser.execute(() => {
      const r = document.querySelector('vimora-edit').canvas.getBoundingClientRect();
      return { x: r.left, y: r.top };
    });
    return [String(Math.round(origin.x + rect.x + x)), String(Math.round(origin.y + rect.y + y))];
  };
  // Keys go through the window's menu and can overtake pointer events still on their way to
  // the page, so a pointer action ends once the page has seen its releases.
  const releases = async (press) => {
    await browser.execute(() => {
      window.__releases = 0;
      if (window.__releasesWatched) return;
      window.__releasesWatched = true;
      window.addEventListener('pointerup', () => (window.__releases += 1), true);
    });
    const count = await press();
    await waitFor('the release in the page', () => browser.execute((n) => window.__releases >= n, count));
  };
  /** A real pointer drag between two document points, in small steps. */
  const drag = ([x1, y1], [x2, y2]) => releases(async () => {
    await execFileP('xdotool', ['mousemove', ...(await at(x1, y1)), 'mousedown', '1']);
    await pause(80);
    for (let step = 1; step <= 8; step++) {
      await execFileP('xdotool', ['mousemove', ...(await at(x1 + ((x2 - x1) * step) / 8, y1 + ((y2 - y1) * step) / 8))]);
      await pause(30);
    }
    await execFileP('xdotool', ['mouseup', '1']);
    return 1;
  });
  const click = (x, y, count = 1) => releases(async () => {
    await execFileP('xdotool', ['mousemove', ...(await at(x, y)), 'click', '--repeat', String(count), '--delay', '80', '1']);
    return count;
  });
  const codeHas = (text) => waitFor(`the text to hold ${text}`, async () => (await state()).code.includes(text));
  const railTab = async (name) =>
    (await browser.$(`//div[@role="tablist"][@aria-label="Wireframe panels"]/button[normalize-space(.)="${name}"]`)).click();
  const inRail = (panel, path) => browser.$(`//div[@id[starts-with(.,"vimora-rail-${panel}-")]]${path}`);
  /** Undoes, from the canvas, down to the four elements the page started with. */
  const backToFour = async () => {
    await click(400, 380);
    while (Object.keys((await state()).boxes).length > 4) {
      const { code } = await state();
      await keys('ctrl+z');
      await waitFor('one step undone', async () => (await state()).code !== code);
    }
  };


  test('a block opens for visual editing as written, with the side rail', async () => {
    await (await browser.$('//div[contains(@class,"vimora-block")]//button[normalize-space(.)="Edit"]')).click();
    await waitFor('the editor', async () => (await state())?.boxes.p0e1 !== undefined, { timeout: 20000 });
    origin = await pageOrigin(browser);
    const opened = await state();
    assert.equal(opened.code, '```vimora:Login\n# the sign-in form\nelement heading 40 20 300 32 "Sign in"\nelement input 40 70 240 36 "Email"\nelement button 40 130 120 36 "Save"\nelement button 200 130 120 36 "Cancel"\n```');
    await waitFor('the rail', () => browser.execute(() => document.querySelector('[role="tablist"][aria-label="Wireframe panels"]') !== null));
  });

  test('a click changes nothing; a drag moves with one undo step', async () => {
    const before = await state();
    await click(100, 148);
    await waitFor('the button selected', async () => (await state()).selection.join() === 'p0e3');
    assert.equal((await state()).code, before.code);
    assert.equal((await state()).canUndo, false);
    // Pressed away from the click, or the two make a double click, which edits the label.
    await drag([112, 153], [147, 153]);
    await waitFor('the button moved', async () => (await state()).boxes.p0e3.x === 75);
    assert.deepEqual((await state()).boxes.p0e3, { x: 75, y: 130, w: 120, h: 36 });
    await keys('ctrl+z');
    await waitFor('the move undone', async () => (await state()).boxes.p0e3.x === 40);
    assert.equal((await state()).code, before.code);
    await keys('ctrl+shift+z');
    await waitFor('the move redone', async () => (await state()).boxes.p0e3.x === 75);
  });

  test('a resize by its handle is one undo step', async () => {
    // The south-east handle of the selected Save button.
    await drag([195, 166], [215, 186]);
    await waitFor('the button resized', async () => (await state()).boxes.p0e3.w === 140);
    assert.deepEqual((await state()).boxes.p0e3, { x: 75, y: 130, w: 140, h: 56 });
    await keys('ctrl+z');
    await waitFor('the resize undone', async () => (await state()).boxes.p0e3.w === 120);
  });

  test('a rubber band selects both buttons, and Ctrl+D duplicates them', async () => {
    await drag([20, 120], [400, 200]);
    await waitFor('both buttons selected', async () => (await state()).selection.join() === 'p0e3,p0e4');
    await keys('ctrl+d');
    await waitFor('the copies', async () => (await state()).selection.length === 2 && !(await state()).selection.includes('p0e3'));
    const { boxes, selection } = await state();
    assert.deepEqual(selection.map((id) => [boxes[id].x, boxes[id].y]), [[87, 142], [212, 142]]);
    await keys('ctrl+z');
    await waitFor('the copies undone', async () => Object.keys((await state()).boxes).length === 4);
  });

  test('a label is edited in place', async () => {
    await click(150, 88, 2);
    await waitFor('the label editor', () => browser.execute(() => document.querySelector('vimora-edit').shadowRoot.querySelector('[part="inline-edit"]') !== null));
    await typeText('Work email');
    await keys('Return');
    await waitFor('the new label', async () => (await state()).code.includes('element input 40 70 240 36 "Work email"'));
  });

  test('keyboard only: Tab selects, arrows move, Enter renames', async () => {
    await click(400, 380);
    await waitFor('nothing selected', async () => (await state()).selection.length === 0);
    await keys('Tab');
    await waitFor('the first item selected', async () => (await state()).selection[0] === 'p0e1');
    await keys('shift+Right', 'Down');
    await waitFor('the heading moved', async () => {
      const box = (await state()).boxes.p0e1;
      return box.x === 50 && box.y === 21;
    });
    await keys('Tab', 'Tab', 'Return');
    await waitFor('the label editor', () => browser.execute(() => document.querySelector('vimora-edit').shadowRoot.querySelector('[part="inline-edit"]') !== null));
    await typeText('Store');
    await keys('Return');
    await waitFor('the renamed button', async () => (await state()).code.includes('"Store"'));
  });

  test('the palette adds a type by a click in the middle and by a drag at the drop point', async () => {
    await railTab('Palette');
    await (await inRail('palette', '//button[@data-element-type="card"]')).click();
    await codeHas(' 220 130 280 160 "Card"');
    // A drag from the rail onto the canvas point (300, 320), as the engine's events with one shared
    // DataTransfer: a real X drag ends the automation session under Xvfb.
    const dropped = await browser.execute((item) => {
      const transfer = new DataTransfer();
      item.dispatchEvent(new DragEvent('dragstart', { bubbles: true, cancelable: true, dataTransfer: transfer }));
      const { canvas } = document.querySelector('vimora-edit');
      const r = canvas.getBoundingClientRect();
      const at = { bubbles: true, cancelable: true, composed: true, dataTransfer: transfer, clientX: r.left + 300, clientY: r.top + 320 };
      const over = new DragEvent('dragover', at);
      canvas.dispatchEvent(over);
      canvas.dispatchEvent(new DragEvent('drop', at));
      return { types: [...transfer.types], accepted: over.defaultPrevented };
    }, await inRail('palette', '//button[@data-element-type="badge"]'));
    assert.deepEqual(dropped, { types: ['application/vimora-element-type', 'text/plain'], accepted: true });
    await codeHas(' 270 309 60 22 "New"');
    await backToFour();
  });

  test('the inspector changes the selected element, by pointer and by keyboard', async () => {
    await railTab('Palette');
    await (await inRail('palette', '//button[@data-element-type="switch"]')).click();
    await codeHas(' 320 196 80 28 ""');
    await railTab('Inspector');
    const label = (text) => inRail('inspector', `//label[normalize-space(.)="${text}"]`);
    const field = async (text) => browser.$(`#${await (await label(text)).getAttribute('for')}`);
    await browser.execute((el) => el.focus(), await field('on'));
    await keys('space');
    await codeHas(' 320 196 80 28 "" on=true');
    await (await field('Label')).click();
    await typeText('Flip');
    await keys('Tab');
    await codeHas(' 320 196 80 28 "Flip" on=true');
    await waitFor('the focus kept in the next field', () => browser.execute(() => document.activeElement?.dataset.field === 'geometry:x'));
    await keys('ctrl+a');
    await typeText('300');
    await keys('Tab');
    await codeHas(' 300 196 80 28 "Flip" on=true');
    await backToFour();
  });

  test('the panels docked and floating, in light and dark, pass the accessibility check', async () => {
    await railTab('Palette');
    for (const theme of ['light', 'dark']) {
      await setTheme(browser, WINDOW, theme);
      await captureWindow(browser, join(screenshots, `wireframe-editor-docked-${theme}.png`));
    }
    await assertAccessible(browser, WINDOW, 'the editor with its docked palette');
    await railTab('Components');
    await assertAccessible(browser, WINDOW, 'the editor with its components panel');
    await railTab('Inspector');
    await click(400, 380);
    await keys('ctrl+k');
    const floating = () => browser.execute(() => [...document.querySelectorAll('[data-vimora-panel="root"]')]
      .some((r) => !r.hidden && r.getAttribute('data-vimora-panel-mode') !== 'dock'));
    await waitFor('the floating palette', floating);
    for (const theme of ['light', 'dark']) {
      await setTheme(browser, WINDOW, theme);
      await captureWindow(browser, join(screenshots, `wireframe-editor-floating-${theme}.png`));
    }
    await assertAccessible(browser, WINDOW, 'the editor with its floating palette');
    await setTheme(browser, WINDOW, 'light');
    // The search has the focus: the same keys close it again.
    await keys('ctrl+k');
    await waitFor('the floating palette closed', async () => !(await floating()));
  });

  test('two elements become a component, and editing its body changes every instance', async () => {
    await drag([20, 120], [400, 200]);
    await keys('shift+F10');
    await waitFor('the menu', () => browser.execute(() => document.querySelector('[data-vimora-context-menu="root"]')?.hidden === false));
    const item = await browser.$('//button[@data-vimora-context-menu="item"][normalize-space(.)="Make component from selection…"]');
    await item.click();
    await waitFor('the dialog', () => browser.execute(() => document.activeElement?.getAttribute('placeholder') === 'my-card'));
    await typeText('card-x');
    await keys('Return');
    await waitFor('the instance', async () => (await state()).code.includes('element card-x'));
    assert.match((await state()).code, /component card-x\n/);
  });

  test('a component body edited changes every instance', async () => {
    await railTab('Components');
    const row = (name, button) => inRail('components', `//div[@data-component="${name}"]//button[normalize-space(.)="${button}"]`);
    await (await row('card-x', 'Instantiate')).click();
    const offsets = () => browser.execute(() => document.querySelector('vimora-edit').editor.instances('card-x')
      .map((i) => (i.expanded[0].computed ?? i.expanded[0]).x - (i.computed ?? i).x));
    await waitFor('two instances', async () => (await offsets()).length === 2);
    const [before] = await offsets();
    await (await row('card-x', 'Edit')).click();
    await waitFor('the body open', async () => (await state()).editing === 'card-x');
    await click(400, 380);
    const unchanged = (await state()).code;
    await keys('Tab', 'shift+Right');
    await waitFor('the body changed', async () => (await state()).code !== unchanged);
    await (await browser.$('//div[@data-vimora-panel="edit-mode-chip"]//button[normalize-space(.)="Done"]')).click();
    await waitFor('back on the page', async () => (await state()).editing === null);
    assert.deepEqual(await offsets(), [before + 10, before + 10]);
  });

  test('the page keeps the new wireframe when saved', async () => {
    await keys('Escape');
    await waitFor('the editor closed', () => browser.execute(() => document.querySelector('vimora-edit') === null));
    await keys('ctrl+s');
    await waitFor('the saved page', () => readFileSync(file, 'utf8').includes('card-x'));
    const saved = readFileSync(file, 'utf8');
    assert.match(saved, /```vimora\ncomponent card-x\n[\s\S]*\n--- Login\n/);
    assert.match(saved, /"Work email"/);
    assert.match(saved, /\nOutro\.\n$/);
  });

  test('deleting a component from its panel removes its instances too', async () => {
    await (await browser.$('//div[contains(@class,"vimora-block")]//button[normalize-space(.)="Edit"]')).click();
    await waitFor('the editor', async () => (await state())?.code.includes('card-x'), { timeout: 20000 });
    await railTab('Components');
    await (await inRail('components', '//div[@data-component="card-x"]//button[normalize-space(.)="Delete"]')).click();
    const dialog = await browser.$('//div[@role="alertdialog"]');
    await dialog.waitForDisplayed();
    assert.match(await dialog.getText(), /Delete component "card-x"\? 2 instance\(s\) will be removed too\./);
    await (await dialog.$('.//button[normalize-space(.)="Delete"]')).click();
    await waitFor('the component gone', async () => !(await state()).code.includes('card-x'));
    await keys('Escape');
    await waitFor('the editor closed', () => browser.execute(() => document.querySelector('vimora-edit') === null));
    await keys('ctrl+s');
    await waitFor('the saved page', () => !readFileSync(file, 'utf8').includes('card-x'));
    assert.match(readFileSync(file, 'utf8'), /```vimora:Login\n[\s\S]*"Work email"/);
  });
});
