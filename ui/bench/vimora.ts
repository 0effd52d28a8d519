// Wireframe language figures (not a test): npm --prefix ui run bench:vimora
// - parse and serialise of a generated 10,000-line document with 200
//   component definitions, ms each (the fastest of several runs);
// - the same for 20,000 lines (400 definitions) and the ratio of the two,
//   which stays near 2 while both stay linear in the text.
import { parseDocument } from '../src/vimora/parse';
import { serializeDocument } from '../src/vimora/serialize';
import type { VimoraDocument } from '../src/vimora/model';

/**
 * One timed step over the generated text. Further steps (such as lint of
 * the same text) are added to STAGES and printed the same way.
 */
interface Stage {
  name: string;
  run: (text: string, document: VimoraDocument) => unknown;
}

const STAGES: Stage[] = [
  { name: 'parse', run: (text) => parseDocument(text) },
  { name: 'serialise', run: (_, document) => serializeDocument(document) },
];

const RUNS = 9;


/** A document of `lines` lines: `components` definitions, then pages that use them. */
function generate(lines: number, components: number): string {
  const out: string[] = ['```vimora'];
  for (let c = 0; c < components; c++) {
    const uses = c > 0 && c % 5 === 0 ? [`  element comp${c - 1} 0 40 auto auto "" title=$title`] : [];
    out.push(
      `component comp${c}(title, sub) w=240 h=120`,
      `  element card 0 0 240 120 "$title" fontSize=14`,
      `  text 8 30 "\${sub} — ${c}"`,
      ...uses,
      '  slot',
      'end',
    );
  }
  out.push('```');
  let page = 0;
  while (out.length < lines) {
    out.push(`\`\`\`vimora:Screen ${page++}`);
    for (let g = 0; g < 40 && out.length < lines - 1; g++) {
      const c = (page * 40 + g) % components;
      out.push(
        `element navbar 0 ${g * 200} 600 44 "Menu ${g}" items="Home|About|Contact"`,
        `row#r${g} 0 ${g * 200 + 50} auto 60 gap=8 align=stretch`,
        `  element button 0 0 120 36 "Save"`,
        `  element input 0 0 240 36 "Name" grow=1`,
        'end',
        `element comp${c} 20 ${g * 200 + 120} auto auto "" title="Card ${g}" sub=x :`,
        `  element badge 200 4 60 22 "New"`,
        'end',
        `text 300 ${g * 200 + 10} "Note \\"${g}\\""`,
        `arrow r${g} p${page - 1}e1`,
      );
    }
    out.push('```');
  }
  return out.join('\n');
}

function measure(lines: number, components: number): Map<string, number> {
  const text = generate(lines, components);
  const document = parseDocument(text);
  const figures = new Map<string, number>();
  for (const stage of STAGES) {
    for (let i = 0; i < 5; i++) stage.run(text, document);
    const times: number[] = [];
    for (let i = 0; i < RUNS; i++) {
      const start = performance.now();
      stage.run(text, document);
      times.push(performance.now() - start);
    }
    // The fastest run: the others only add what else the machine was doing.
    figures.set(stage.name, Math.min(...times));
  }
  const actual = text.split('\n').length;
  console.log(`${actual} lines, ${components} components, ${(text.length / 1024).toFixed(0)} KiB`);
  for (const [name, ms] of figures) console.log(`  ${name.padEnd(28)} ${ms.toFixed(2)} ms`);
  return figures;
}

const small = measure(10_000, 200);
const large = measure(20_000, 400);
console.log('20,000 / 10,000 lines (goal ≤ 2.2×)');
for (const [name, ms] of small) console.log(`  ${name.padEnd(28)} ${(large.get(name)! / ms).toFixed(2)}×`);
