// Figures of wireframes in the application, printed; run by bench/wireframe.sh
// inside the end-to-end harness: the screen redrawn in the read view, then one
// of its elements dragged in the visual editor of the rich editor. Nothing here
// passes or fails on a figure.
import { readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { brotliCompressSync, constants } from 'node:zlib';
import { test } from 'node:test';
import { build, endSession, makeDemoProject, median, openProject, percentile, sendKeys, startSession, treeRow, waitFor } from '../tests/e2e/lib.mjs';

const RUNS = 60;
const WINDOW = '.* — acme-handbook';
const WARM_UP_MOVES = 20;
const MOVES = 100;
const screen = readFileSync(process.env.WIREFRAME_PAGE, 'utf8').trimEnd();
const assets = join(build, 'ui-dist', 'assets');
const kB = (bytes) => `${(bytes / 1024).toFixed(1)} kB`;
const brotli = (file) => brotliCompressSync(file, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
/** The chunk named by `prefix` and every chunk it imports statically, directly or through others. */
function chunksOf(prefix) {
  const first = readdirSync(assets).find((f) => f.startsWith(prefix) && f.endsWith('.js'));
  if (!first) return [];
  const seen = new Set();
  const walk = (name) => {
    if (seen.has(name)) return;
    seen.add(name);
    for (const [, next] of readFileSync(join(assets, name), 'utf8').matchAll(/from"\.\/([^"]+\.js)"/g)) walk(next);
  };
  walk(first);
  return [...seen].map((name) => {
    const file = readFileSync(join(assets, name));
    return { name, raw: file.length, brotli: brotli(file) };
  });
}

test('wireframe figures', async (t) => {
  const demo = makeDemoProject('wireframe bench');
  writeFileSync(join(demo, '.project', 'docs', '06-screen.md'), `# Screen\n\n\`\`\`vimora\n${screen}\n\`\`\`\n`);
  const browser = await startSession();
  await browser.setTimeout({ script: 120000 });
  const lines = [];
  try {
    await openProject(browser, demo);
    const before = await browser.execute(() => customElements.get('vimora-view') !== undefined);
    await (await treeRow(browser, 'Screen')).click();
    await waitFor('the screen drawn', () => browser.execute(() => document.querySelector('vimora-view')?.document !== undefined), { timeout: 30000 });
    const drawn = await browser.execute(() => document.querySelector('vimora-view').document.pages[0].elements.length);
    // Each run changes the text (a comment), so the element parses, lays out and draws it again.
    const times = await browser.execute(async (runs) => {
      const view = document.querySelector('vimora-view');
      const code = view.getAttribute('code');
      const out = [];
      for (let i = 0; i < runs + 5; i++) {
        const done = new Promise((r) => view.addEventListener('vimora-render', r, { once: true }));
        const start = performance.now();
        view.setCode(`${code}\n# run ${i}`);
        await done;
        if (i >= 5) out.push(performance.now() - start);
      }
      return out;
    }, RUNS);
    lines.push(`a 500-element screen (${screen.split('\n').length} lines, ${drawn} top-level items) redrawn in the application (${RUNS} runs):`);
    lines.push(`  parse + layout + draw: median ${median(times).toFixed(1)} ms, p95 ${percentile(times, 0.95).toFixed(1)} ms`);
    const chunks = chunksOf('view-');
    const total = (key) => kB(chunks.reduce((n, c) => n + c[key], 0));
    lines.push(`chunks a page with a wireframe loads: ${total('raw')} (${total('brotli')} Brotli) in all`);
    // What a project window loads before any wireframe: the start-up script and the workspace.
    const early = new Set([...chunksOf('index-'), ...chunksOf('Workspace-')].map((c) => c.name));
    for (const c of chunks) {
      lines.push(`  ${c.name}: ${kB(c.raw)} (${kB(c.brotli)} Brotli)${early.has(c.name) ? ', also loaded by the workspace itself' : ''}`);
    }
    lines.push(`  the drawing element was ${before ? 'already' : 'not'} defined before the first page with a wireframe`);
    const shown = new Set([...early, ...chunks.map((c) => c.name)]);
    for (const c of chunksOf('editing-').filter((e) => !shown.has(e.name))) {
      lines.push(`the visual editor adds ${c.name}: ${kB(c.raw)} (${kB(c.brotli)} Brotli)`);
    }

    // The same screen in the visual editor: the page in the rich editor, its block opened with "Edit".
    await sendKeys(WINDOW, 'ctrl+e');
    await (await browser.$('.ProseMirror')).waitForDisplayed({ timeout: 30000 });
    await (await browser.$('//div[contains(@class,"vimora-block")]//button[normalize-space(.)="Edit"]')).click();
    await waitFor('the visual editor', () => browser.execute(() => (document.querySelector('vimora-edit')?.editor?.currentPage.elements.length ?? 0) > 0), { timeout: 30000 });
    const drag = await browser.execute(dragInPage, { warmUp: WARM_UP_MOVES, moves: MOVES });
    const { paint, frame } = drag;
    lines.push(`one element (${drag.what}) dragged in the visual editor of the rich editor, ${drag.canvas} canvas, ${MOVES} pointer moves after ${WARM_UP_MOVES}, one per frame:`);
    lines.push(`  move to repainted canvas:          median ${median(paint).toFixed(1)} ms, p95 ${percentile(paint, 0.95).toFixed(1)} ms`);
    lines.push(`  move to end of the frame drawn:    median ${median(frame).toFixed(1)} ms, p95 ${percentile(frame, 0.95).toFixed(1)} ms`);
    lines.push(`  synthetic mouse events; the canvas ${drag.captured ? 'captured' : 'did not capture'} the pointer; the drag made ${drag.steps} undo step${drag.steps === 1 ? '' : 's'}`);
  } finally {
    await endSession(browser);
  }
  for (const line of lines) t.diagnostic(line);
  console.log(lines.join('\n'));
});

/**
 * Runs in the page: drags the first top-level item of the editor by its middle,
 * one pointer move at the start of each animation frame, as a mouse moved
 * steadily would. Per move: from the dispatch to the end of the canvas repaint
 * (`paint`), and to after the rendering update of that frame, which puts the
 * repainted canvas on screen (`frame`).
 */
async function dragInPage({ warmUp, moves }) {
  const element = document.querySelector('vimora-edit');
  const { editor, canvas } = element;
  element.scrollIntoView({ block: 'center' });
  const nextFrame = () => new Promise((r) => requestAnimationFrame(r));
  await nextFrame();
  await nextFrame();
  const item = editor.currentPage.elements.find((i) => i.id && editor.boxOf(i.id));
  const box = editor.boxOf(item.id);
  const units = element.backingScale() / element.getZoom();
  const rect = canvas.getBoundingClientRect();
  let x = rect.left + (box.x + box.w / 2) / units;
  const y = rect.top + (box.y + box.h / 2) / units;
  if (editor.hitTestTop((x - rect.left) * units, (y - rect.top) * units)?.id !== item.id) throw new Error(`${item.id} is not under its middle`);

  // What a mouse with its left button sends; a real one also has a screen position. The window's
  // own position is read once: each read asks the windowing system (some milliseconds under Xvfb),
  // which a real pointer move never makes the page do.
  const [screenX, screenY] = [window.screenX, window.screenY];
  const send = (type, buttons) =>
    canvas.dispatchEvent(new PointerEvent(type, {
      bubbles: true, cancelable: true, composed: true, view: window,
      pointerId: 1, pointerType: 'mouse', isPrimary: true, width: 1, height: 1, pressure: buttons ? 0.5 : 0,
      button: type === 'pointermove' ? -1 : 0, buttons, clientX: x, clientY: y, screenX: screenX + x, screenY: screenY + y,
    }));
  let painted;
  const onPaint = () => painted?.(performance.now());
  element.afterPaint.add(onPaint);
  const nextPaint = () => new Promise((r) => (painted = r));

  // Committed changes: the whole drag should be one.
  let changes = 0;
  const onChange = () => changes++;
  element.addEventListener('change', onChange);
  try {
    let paint = nextPaint();
    send('pointerdown', 1);
    // The press selects, which repaints; this makes sure of a paint if it was selected already.
    element.scheduleRepaint();
    await paint;
    const captured = canvas.hasPointerCapture(1);
    const out = { paint: [], frame: [] };
    for (let i = 0; i < warmUp + moves; i++) {
      // Back and forth, so the element stays in view.
      const step = Math.floor(i / 25) % 2 ? -2 : 2;
      const from = editor.boxOf(item.id).x;
      const times = await new Promise((resolve) =>
        requestAnimationFrame(() => {
          paint = nextPaint();
          x += step;
          const start = performance.now();
          send('pointermove', 1);
          // A task queued now runs once this frame's rendering update is done.
          const channel = new MessageChannel();
          const framed = new Promise((r) => (channel.port1.onmessage = () => r(performance.now())));
          channel.port2.postMessage(null);
          void Promise.all([paint, framed]).then(([p, f]) => resolve([p - start, f - start]));
        }));
      if (editor.boxOf(item.id).x === from) throw new Error(`move ${i} did not move ${item.id}`);
      if (i < warmUp) continue;
      out.paint.push(times[0]);
      out.frame.push(times[1]);
    }
    send('pointerup', 0);
    await nextFrame();
    const what = item.kind === 'component-instance' ? `a ${item.componentName} instance` : item.type ?? item.kind;
    return { ...out, captured, what, canvas: `${canvas.width}×${canvas.height}`, steps: changes };
  } finally {
    element.afterPaint.delete(onPaint);
    element.removeEventListener('change', onChange);
  }
}
