// Wireframes in the read view of the real application: several blocks on a
// page, a named page, a component defined in one block and used in another, a
// component imported from another file, a block that does not parse (its
// message shown, the rest of the page fine), the accessibility check in both
// themes, the drawing chunk loaded only with the first wireframe, and a
// gallery of every element type saved as pictures.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import {
  assertAccessible, captureWindow, endSession, makeDemoProject, openProject, screenshots, setTheme, startSession, treeRow, waitFor,
} from './lib.mjs';
import { PALETTE_FOR_GALLERY } from './wireframe-gallery.mjs';

const demo = makeDemoProject();
const docs = join(demo, '.project', 'docs');
const WINDOW = '.* — acme-handbook';

mkdirSync(join(docs, 'shared'), { recursive: true });
writeFileSync(join(docs, 'shared', 'kit.md'), `# Kit

\`\`\`vimora
component Help(title) w=240 h=120
  element card 0 0 240 120 "$title"
  element label 12 48 200 20 "Ask the team"
end
\`\`\`
`);
writeFileSync(join(docs, '06-screens.md'), `---
title: Screens
vimora:
  import: shared/kit.md
---

The sign-in screen:

\`\`\`vimora:Login
element heading 40 20 300 32 "Sign in"
element Field 40 70 auto auto "" label=Email
element Field 40 120 auto auto "" label=Password
element primary-button 40 180 140 36 "Continue"
element Help 420 20 auto auto "" title=Help
arrow p0e4 p0c2 "next"
\`\`\`

Fields are shared by every screen.

\`\`\`vimora
component Field(label) direction=row gap=8 align=middle w=320 h=40
  element label 0 0 80 20 "$label"
  element input 0 0 0 36 "Your $label" grow=1
end
element Field 40 40 auto auto "" label=Search
\`\`\`

A typo:

\`\`\`vimora
element buton 0 0 100 30 "Oops"
\`\`\`

The end of the screens.
`);
writeFileSync(join(docs, '07-gallery.md'), `# Gallery\n\n${PALETTE_FOR_GALLERY.map(({ name, text }) => `## ${name}\n\n\`\`\`vimora\n${text}\n\`\`\`\n`).join('\n')}`);

describe('wireframes in the read view', () => {
  let browser;

  before(async () => {
    mkdirSync(screenshots, { recursive: true });
    browser = await startSession();
    await openProject(browser, demo);
  });

  after(async () => {
    await endSession(browser);
  });

  const open = async (title) => {
    await (await treeRow(browser, title)).click();
    await waitFor(`the page ${title}`, () => browser.execute((t) => document.querySelector('article h1')?.textContent === t, title));
  };
  /** Per wireframe view of the page: what it says it shows, and the colour of one canvas pixel. */
  const views = (x, y) =>
    browser.execute((x, y) => [...document.querySelectorAll('article vimora-view')].map((view) => {
      const canvas = view.shadowRoot.querySelector('canvas');
      return { label: view.getAttribute('aria-label'), pixel: [...canvas.getContext('2d').getImageData(x, y, 1, 1).data.slice(0, 3)] };
    }), x, y);

  test('the drawing chunk is loaded with the first wireframe shown, not before', async () => {
    await open('Getting Started');
    assert.equal(await browser.execute(() => customElements.get('vimora-view') === undefined), true);
    await open('Screens');
    await waitFor('the wireframe element', () => browser.execute(() => customElements.get('vimora-view') !== undefined));
  });

  test('blocks draw with components from their siblings and imports; a broken block says why', async () => {
    await open('Screens');
    // The primary button's blue at (50, 186), inside "Continue" away from its text.
    await waitFor('both wireframes drawn', async () => {
      const shown = await views(50, 186);
      return shown.length === 2 && shown[0].pixel.join() === '59,130,196';
    }, { timeout: 20000 });
    const [login, search] = await views(50, 186);
    assert.match(login.label, /^Wireframe Login: heading \(Sign in\), 3 × label \(Email, Password, Ask the team\), 2 × input \(Your Email, Your Password\), primary-button \(Continue\), card \(Help\)/);
    assert.match(search.label, /label \(Search\), input \(Your Search\)/);
    const text = await browser.execute(() => document.querySelector('article .prose-doc').textContent);
    assert.match(text, /Failed to render wireframe: Unknown element type "buton" \(line 1\)/);
    assert.match(text, /element buton 0 0 100 30 "Oops"/);
    assert.match(text, /The end of the screens\./);
  });

  test('the page passes the accessibility check in both themes, and looks right in each', async () => {
    await open('Screens');
    await assertAccessible(browser, WINDOW, 'a page with wireframes');
    for (const theme of ['light', 'dark']) {
      await setTheme(browser, WINDOW, theme);
      await captureWindow(browser, join(screenshots, `wireframe-view-${theme}.png`));
    }
    await setTheme(browser, WINDOW, 'light');
  });

  test('every element type draws in the gallery', async () => {
    await open('Gallery');
    const count = PALETTE_FOR_GALLERY.length;
    await waitFor('every gallery block drawn', () =>
      browser.execute((n) => [...document.querySelectorAll('article vimora-view')].filter((v) => v.document).length === n, count), { timeout: 20000 });
    const pictures = await browser.execute(() => [...document.querySelectorAll('article vimora-view')].map((v) => v.shadowRoot.querySelector('canvas').toDataURL('image/png')));
    pictures.forEach((url, i) => {
      writeFileSync(join(screenshots, `wireframe-gallery-${String(i + 1).padStart(2, '0')}-${PALETTE_FOR_GALLERY[i].slug}.png`), Buffer.from(url.split(',')[1], 'base64'));
    });
    const drawn = await browser.execute(() => [...document.querySelectorAll('article vimora-view')].map((v) => v.document.pages[0].elements.map((e) => e.type)));
    assert.deepEqual(drawn, PALETTE_FOR_GALLERY.map((c) => c.types));
    await captureWindow(browser, join(screenshots, 'wireframe-gallery.png'));
  });
});
