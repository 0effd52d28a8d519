// A gallery of every wireframe element type, one wireframe block per palette
// category, read from the catalogue's source so it never falls behind it.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { root } from './lib.mjs';

const source = readFileSync(join(root, 'ui', 'src', 'vimora', 'catalogue.ts'), 'utf8');
const palette = source.slice(source.indexOf('export const PALETTE'));
const categories = [...palette.matchAll(/category\('([^']+)', \[([\s\S]*?)\]\),?\n/g)].map(([, name, rows]) => ({
  name,
  entries: [...rows.matchAll(/\['([a-z-]+)', (\d+), (\d+)(?:, '([^']*)')?\]/g)].map(([, type, w, h, label = '']) => ({
    type, w: Number(w), h: Number(h), label,
  })),
}));
assert.equal(categories.flatMap((c) => c.entries).length, 83, 'the gallery reads every type of the catalogue');

const WIDTH = 860;
const GAP = 24;
// Tall and wide types are shown smaller, so a category fits its canvas.
const MAX = { w: 360, h: 240 };

/** A block placing a category's types left to right in rows, each at (up to) its palette size. */
function block({ entries }) {
  const lines = [];
  let x = GAP;
  let y = GAP;
  let rowHeight = 0;
  for (const { type, w, h, label } of entries) {
    const [ew, eh] = [Math.min(w, MAX.w), Math.min(h, MAX.h)];
    if (x + ew > WIDTH - GAP) {
      x = GAP;
      y += rowHeight + GAP;
      rowHeight = 0;
    }
    lines.push(`element ${type} ${x} ${y} ${ew} ${eh} "${label}"`);
    x += ew + GAP;
    rowHeight = Math.max(rowHeight, eh);
  }
  return lines.join('\n');
}

export const PALETTE_FOR_GALLERY = categories.map((c) => ({
  name: c.name,
  slug: c.name.toLowerCase().replace(/[^a-z]+/g, '-'),
  types: c.entries.map((e) => e.type),
  text: block(c),
}));
