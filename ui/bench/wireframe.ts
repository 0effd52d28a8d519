// Wireframe drawing figures (not a test): npm --prefix ui run bench:wireframe
// A generated 500-element screen (rows, columns, 20 component instances, a
// spread of element types) parsed, laid out and drawn on a Node canvas: ms per
// step, median and 95th percentile; then the editor's drag step (also on the
// application's canvas, with its two halves) and the memory its history holds
// when full of snapshots of this screen. Drawn as the application draws, the
// dotted background is kept between drawings, and in the view the text
// measures too. With --print-page it prints the screen's text instead, for the
// benchmark in the application (bench/wireframe.sh).
import { ELEMENT_TYPES } from '../src/vimora/catalogue';
import { VimoraEditorController } from '../src/vimora/editor';
import { DEFAULT_HISTORY_LIMIT } from '../src/vimora/editor/history';
import { applyFlexLayout, initYoga } from '../src/vimora/layout';
import { isPlaced } from '../src/vimora/model';
import { parseDocument } from '../src/vimora/parse';
import { flatten } from '../src/vimora/render/flatten';
import { render } from '../src/vimora/render/render';
import { TextMeasures } from '../src/vimora/render/surface';
import { nodeCanvas, nodePaths } from '../tools/vimora/nodeCanvas';

const RUNS = 60;

/** As the application draws: the dotted background painted once on a canvas of its own, then copied. */
const appPaths = { ...nodePaths, makeCanvas: nodeCanvas };

/** 100 component contents, 200 row children, 100 column children and 100 loose elements. */
export function screen(): string {
  const out = [
    'component Field(label) direction=row gap=4 align=middle w=300 h=40',
    '  element label 0 0 80 20 "$label"',
    '  element input 0 0 0 32 "$label" grow=1',
    '  element button 0 0 60 32 "Go"',
    '  element badge 0 0 40 20 "1"',
    '  element status-dot 0 0 10 10 ""',
    'end',
    'component Tile(title) w=180 h=100',
    '  element card 0 0 180 100 "$title"',
    '  element image 10 40 60 50 ""',
    '  element label 80 40 90 20 "$title"',
    '  element chip 80 66 60 22 "tag"',
    '  element avatar 140 6 24 24 ""',
    'end',
  ];
  for (let i = 0; i < 20; i++) {
    out.push(i % 2 === 0 ? `element Field 20 ${20 + i * 44} auto auto "" label="Field ${i}"` : `element Tile ${340 + (i % 4) * 190} ${20 + i * 30} auto auto "" title="Tile ${i}"`);
  }
  for (let r = 0; r < 20; r++) {
    out.push(`row 20 ${920 + r * 50} 1100 40 gap=8`);
    for (let c = 0; c < 10; c++) out.push(`  element ${c % 2 ? 'button' : 'chip'} 0 0 100 32 "R${r}C${c}"`);
    out.push('end');
  }
  for (let k = 0; k < 10; k++) {
    out.push(`col ${1140 + k * 110} 20 100 auto gap=6 padding=4`);
    for (let e = 0; e < 10; e++) out.push(`  element ${e % 2 ? 'label' : 'checkbox'} 0 0 92 24 "C${k}.${e}"`);
    out.push('end');
  }
  for (let n = 0; n < 100; n++) {
    const type = ELEMENT_TYPES[n % ELEMENT_TYPES.length]!;
    out.push(`element ${type} ${20 + (n % 10) * 130} ${1950 + Math.floor(n / 10) * 110} 120 100 "Item ${n}"`);
  }
  return out.join('\n');
}

const percentile = (sorted: number[], p: number) => sorted[Math.min(sorted.length - 1, Math.ceil(p * sorted.length) - 1)]!;

function time(name: string, run: () => void): void {
  for (let i = 0; i < 5; i++) run();
  const times: number[] = [];
  for (let i = 0; i < RUNS; i++) {
    const start = performance.now();
    run();
    times.push(performance.now() - start);
  }
  times.sort((a, b) => a - b);
  console.log(`  ${name.padEnd(34)} median ${percentile(times, 0.5).toFixed(2)} ms, p95 ${percentile(times, 0.95).toFixed(2)} ms`);
}

const mib = (bytes: number) => `${(bytes / 1024 / 1024).toFixed(2)} MiB`;

/** The first top-level item of the screen: an instance, whose contents follow every move. */
const firstItem = (editor: VimoraEditorController) => editor.doc.pages[0]!.elements.find(isPlaced)!.id;

/** Fills an editor's history with committed moves and reports what the snapshots take. */
function historyMemory(text: string): void {
  const gc = (globalThis as { gc?: () => void }).gc;
  const editor = new VimoraEditorController({ code: text });
  const id = firstItem(editor);
  const lengths = [editor.code.length];
  editor.on('change', ({ code }) => lengths.push(code.length));
  gc?.();
  const before = process.memoryUsage().heapUsed;
  for (let i = 0; i < DEFAULT_HISTORY_LIMIT + 10; i++) editor.move([id], 1, 0);
  gc?.();
  const growth = process.memoryUsage().heapUsed - before;
  // The undo stack holds the text before each of the last changes, up to the limit.
  const held = lengths.slice(0, -1).slice(-DEFAULT_HISTORY_LIMIT);
  const chars = held.reduce((sum, n) => sum + n, 0);
  const label = `history (${held.length} snapshots)`;
  console.log(`  ${label.padEnd(34)} text ${mib(chars * 2)} (2 bytes a character), heap +${mib(growth)}${gc ? '' : ' (no gc: run node with --expose-gc)'}`);
}

/** The canvas the application's bench drags on: the visual editor in the rich editor's column. */
const APP_CANVAS = { width: 720, height: 420 };

/**
 * One pointer move of a drag as the editor element makes it: the move without
 * commit (which lays out again what it moved), then the repaint of the canvas;
 * back and forth, as the application's bench drags. Then each half alone.
 */
function dragMove(source: string): void {
  const editor = new VimoraEditorController({ code: source });
  const id = firstItem(editor);
  const canvas = nodeCanvas(APP_CANVAS.width, APP_CANVAS.height);
  let step = 0;
  const move = () => editor.move([id], Math.floor(step++ / 25) % 2 ? -2 : 2, 0, { commit: false });
  const draw = () => editor.render(canvas, APP_CANVAS.width, APP_CANVAS.height, nodePaths);
  editor.select([id]);
  editor.beginTransaction();
  const size = `${APP_CANVAS.width}×${APP_CANVAS.height}`;
  time(`drag move (${size}, as in the app)`, () => {
    move();
    draw();
  });
  time('  of which the move and layout', move);
  time('  of which the repaint', draw);
  editor.commitTransaction();
}

const text = screen();
if (process.argv.includes('--print-page')) {
  process.stdout.write(`${text}\n`);
} else {
  await initYoga();
  const document = applyFlexLayout(parseDocument(text, { raw: false }));
  const canvas = nodeCanvas(860, 600);
  console.log(`wireframe screen: ${flatten(document.pages[0]!).length} drawn elements, ${text.split('\n').length} lines (Node, ${RUNS} runs)`);
  time('parse', () => parseDocument(text));
  time('layout', () => applyFlexLayout(document));
  // A page drawn for the first time; then drawn again unchanged, as the editor draws (passing over what cannot show).
  const fresh = Array.from({ length: RUNS + 5 }, () => applyFlexLayout(parseDocument(text, { raw: false })));
  time('draw (860×600 canvas)', () => render(canvas, fresh.pop()!, nodePaths));
  time('draw again, unchanged (editor)', () => render(canvas, document, { ...appPaths, rememberReaches: true }));
  time('parse + layout + draw', () => render(canvas, applyFlexLayout(parseDocument(text)), nodePaths));
  // As the read view draws: measures kept from its earlier drawings.
  const measures = new TextMeasures();
  time('  the same, drawn as the view does', () => render(canvas, applyFlexLayout(parseDocument(text)), { ...appPaths, measures }));

  // A drag step in the editor: the move lays the page out again, then the page is drawn; one transaction for the whole drag.
  const editor = new VimoraEditorController({ code: text });
  const dragged = firstItem(editor);
  editor.beginTransaction();
  time('editor drag step (move + draw)', () => {
    editor.move([dragged], 1, 0, { commit: false });
    editor.render(canvas, 860, 600, nodePaths);
  });
  editor.commitTransaction();
  dragMove(text);
  historyMemory(text);
}
