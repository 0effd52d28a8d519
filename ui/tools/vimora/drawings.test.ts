// @vitest-environment node
// Every element type drawn by the headless renderer at its palette size and
// label, and with its sample attributes, unselected and selected, compared
// with the reviewed pictures in references/. A fixed seed keeps the wobble
// repeatable. To accept new pictures after reviewing them:
//   VIMORA_UPDATE_REFERENCES=1 npx vitest run tools/vimora/drawings.test.ts
import { loadImage } from '@napi-rs/canvas';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { ELEMENT_TYPES, paletteDefaults, type ElementType, type PrimitiveElement, type VimoraDocument } from '../../src/vimora';
import { dictFrom } from '../../src/vimora/dict';
import { render } from '../../src/vimora/render/render';
import { nodeCanvas, nodePaths, seeded } from './nodeCanvas';
import { SAMPLES, type Sample } from './samples';

const HERE = dirname(fileURLToPath(import.meta.url));
const REFERENCES = join(HERE, 'references');
const ACTUAL = join(HERE, '../../node_modules/.cache/vimora-references');
const UPDATE = process.env.VIMORA_UPDATE_REFERENCES === '1';
const MARGIN = 30;

/** The type four times: default and sample rows, unselected and selected columns. */
function sheet(type: ElementType, sample: Sample | undefined): Buffer {
  const base = paletteDefaults(type);
  const variants = [{ label: base.label, w: base.w, h: base.h, attrs: {} as Sample['attrs'], note: undefined as string | undefined }];
  if (sample) variants.push({ label: sample.label ?? base.label, w: sample.w ?? base.w, h: sample.h ?? base.h, attrs: sample.attrs, note: sample.note });
  const cellW = Math.max(...variants.map((v) => v.w)) + 2 * MARGIN + (variants.some((v) => v.note) ? 120 : 0);
  const cellH = Math.max(...variants.map((v) => v.h)) + 2 * MARGIN;
  const elements: PrimitiveElement[] = variants.flatMap((v, row) =>
    [0, 1].map((col) => ({
      id: `${type}-${row}-${col}`, type, x: col * cellW + MARGIN, y: row * cellH + MARGIN, w: v.w, h: v.h,
      label: v.label, note: v.note, attrs: dictFrom(Object.entries(v.attrs ?? {})),
    })),
  );
  const document: VimoraDocument = { pages: [{ id: 'p0', name: 'Page 1', elements, arrows: [] }], components: [] };
  const canvas = nodeCanvas(2 * cellW, variants.length * cellH);
  render(canvas, document, { selectedIds: new Set(elements.filter((e) => e.id.endsWith('-1')).map((e) => e.id)), random: seeded(7), ...nodePaths });
  return canvas.toBuffer('image/png');
}

/** The share of pixels whose colour moved by more than a little. */
async function difference(actual: Buffer, expected: Buffer): Promise<number> {
  const [a, b] = await Promise.all([loadImage(actual), loadImage(expected)]);
  if (a.width !== b.width || a.height !== b.height) return 1;
  const pixels = (image: typeof a) => {
    const canvas = nodeCanvas(image.width, image.height);
    const ctx = canvas.getContext('2d');
    ctx.drawImage(image, 0, 0);
    return ctx.getImageData(0, 0, image.width, image.height).data;
  };
  const [pa, pb] = [pixels(a), pixels(b)];
  let differing = 0;
  for (let i = 0; i < pa.length; i += 4) {
    if (Math.max(...[0, 1, 2, 3].map((c) => Math.abs(pa[i + c]! - pb[i + c]!))) > 48) differing++;
  }
  return differing / (pa.length / 4);
}

describe('element drawings match their reviewed pictures', () => {
  it.each(ELEMENT_TYPES.map((type) => [type]))('%s', async (type) => {
    const actual = sheet(type, SAMPLES[type]);
    const reference = join(REFERENCES, `${type}.png`);
    if (UPDATE) {
      mkdirSync(REFERENCES, { recursive: true });
      writeFileSync(reference, actual);
      return;
    }
    mkdirSync(ACTUAL, { recursive: true });
    writeFileSync(join(ACTUAL, `${type}.png`), actual);
    expect(existsSync(reference), `no reference picture for ${type}`).toBe(true);
    expect(await difference(actual, readFileSync(reference))).toBeLessThan(0.005);
  });
});
