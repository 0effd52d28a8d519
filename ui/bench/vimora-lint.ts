// Wireframe lint figures (not a test): npm --prefix ui run bench:vimora-lint
// A 10,000-line Markdown page of wireframes with 200 component definitions,
// their instances, rows, columns, prose between the fences and a mistake
// every fifty lines:
// - lintVimora on its text, ms (median and worst of the runs);
// - the source editor's lint source (the text from the editor's document, the
//   issues turned into diagnostics), ms;
// - beside them, as baselines measured in the same run: one plain pass that
//   splits the text into lines and words (the least any line-based check must
//   do), and the parser on the same page without its mistakes.
import { Text } from '@codemirror/state';
import { parseDocument } from '../src/vimora';
import { lintVimora } from '../src/vimora/lint';
import { vimoraDiagnostics } from '../src/workspace/editors/vimoraSource';

const LINES = 10_000;
const COMPONENTS = 200;
const RUNS = 30;

const MISTAKES = [
  'element button 10 10 120 "Save"',
  'element Heading 0 0 200 30 "Title"',
  'row -5 10.6 auto 40',
  'element label 0 0 100 20 "x" align=center',
  'element buton 0 0 100 30 "Hello',
];

function page(mistakes: boolean): string {
  const out: string[] = ['---', 'title: Wireframes', '---', '', '# Wireframes', ''];
  out.push('```vimora');
  for (let c = 0; c < COMPONENTS; c++) {
    out.push(`component Card${c}(title, body) w=240 h=120`);
    out.push('  element card 0 0 240 120 ""');
    out.push('  element heading 12 12 216 24 "$title" fontSize=16');
    out.push('  element label 12 44 216 60 "${body}" overflow=wrap');
    out.push('  slot');
    out.push('end');
  }
  out.push('```', '');
  for (let screen = 0; out.length < LINES; screen++) {
    out.push(`## Screen ${screen}`, '', 'A paragraph of prose about the screen, with *emphasis* and a [link](other.md).', '');
    out.push(`\`\`\`vimora:Screen ${screen}`);
    out.push('element navbar#top 0 0 860 44 "App" items="Home|Docs|About"');
    out.push('row 16 60 auto 140 gap=12 padding=8');
    for (let i = 0; i < 4; i++) out.push(`  element Card${(screen * 4 + i) % COMPONENTS} 0 0 auto auto "" title="Card ${i}" body="Text ${i}"`);
    out.push('end');
    out.push('col 16 220 400 auto gap=8');
    for (let i = 0; i < 6; i++) out.push(`  element input 0 0 400 36 "Field ${i}" grow=1`);
    out.push(mistakes && out.length % 50 < 25 ? MISTAKES[screen % MISTAKES.length]! : '  element button 0 0 120 36 "Send"');
    out.push('end', '# a note for the reviewer', 'arrow top p0c3 "opens"', '```', '');
  }
  return out.slice(0, LINES).join('\n');
}

const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)]!;
const ms = (x: number) => x.toFixed(2);

function measure(work: () => unknown): { median: number; worst: number } {
  for (let i = 0; i < 5; i++) work();
  const times: number[] = [];
  for (let i = 0; i < RUNS; i++) {
    const t = performance.now();
    work();
    times.push(performance.now() - t);
  }
  return { median: median(times), worst: Math.max(...times) };
}

const text = page(true);
const clean = page(false);
const doc = Text.of(text.split('\n'));
const issues = lintVimora(text);
const lint = measure(() => lintVimora(text));
const editor = measure(() => vimoraDiagnostics(doc));
const baseline = measure(() => text.split('\n').map((line) => line.trim().split(/\s+/)));
const parse = measure(() => parseDocument(clean));

console.log(`page: ${doc.lines} lines, ${(text.length / 1024).toFixed(0)} KiB, ${COMPONENTS} components, ${issues.length} issues`);
console.log(`lintVimora: median ${ms(lint.median)} ms, worst ${ms(lint.worst)} ms (goal: 20 ms)`);
console.log(`editor lint source (document → diagnostics): median ${ms(editor.median)} ms, worst ${ms(editor.worst)} ms`);
console.log(`baseline (split into lines and words): median ${ms(baseline.median)} ms; lint = ${(lint.median / baseline.median).toFixed(1)}× that`);
console.log(`parseDocument on the page without mistakes: median ${ms(parse.median)} ms; lint = ${(lint.median / parse.median).toFixed(2)}× a parse`);
