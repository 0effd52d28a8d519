import { test } from 'node:test';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { endSession, makeDemoProject, openProject, startSession, treeRow, waitFor } from './lib.mjs';
const demo = makeDemoProject();
writeFileSync(join(demo, '.project', 'docs', '06-s.md'), '# S\n\n```vimora\nelement button 10 10 100 30 "Hello"\n```\n');
test('debug', async () => {
  const browser = await startSession();
  await openProject(browser, demo);
  await (await treeRow(browser, 'S')).click();
  await waitFor('view', () => browser.execute(() => !!document.querySelector('vimora-view')?.document));
  const info = await browser.execute(async () => {
    const faces = [...document.fonts].map((f) => `${f.family} ${f.status}`);
    const loaded = await document.fonts.load("14px 'Patrick Hand'").then((l) => l.length, (e) => String(e));
    const check = document.fonts.check("14px 'Patrick Hand'");
    const view0 = document.querySelector('vimora-view');
    const c = view0.shadowRoot.querySelector('canvas').getContext('2d');
    const width = (font) => { c.font = font; return [c.font, c.measureText('Hello wire').width]; };
    const view = document.querySelector('vimora-view');
    return { faces, loaded, check, a: width("20px 'Patrick Hand'"), b: width("20px 'Patrick Hand','Comic Sans MS',cursive"), c: width('20px serif'), d: width('20px cursive'), fontsStatus: document.fonts.status };
  });
  console.log(JSON.stringify(info, null, 1));
  await endSession(browser);
});
