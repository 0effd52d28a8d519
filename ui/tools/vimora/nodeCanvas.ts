// Canvases in Node for the headless renderer and the picture tests: the
// Skia-backed canvas from npm, with the handwriting font the UI ships
// registered once, so pictures match the application's.
import { createCanvas, GlobalFonts, Path2D, type Canvas } from '@napi-rs/canvas';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import type { CanvasLike, RenderOptions } from '../../src/vimora/render/render';

const FONT_FILES = ['latin', 'latin-ext'].map((subset) => `@fontsource/patrick-hand/files/patrick-hand-${subset}-400-normal.woff2`);
let fontsRegistered = false;

function registerFonts(): void {
  if (fontsRegistered) return;
  const require = createRequire(import.meta.url);
  for (const file of FONT_FILES) GlobalFonts.register(readFileSync(require.resolve(file)), 'Patrick Hand');
  fontsRegistered = true;
}

export function nodeCanvas(width: number, height: number): Canvas & CanvasLike {
  registerFonts();
  return createCanvas(width, height) as Canvas & CanvasLike;
}

/** Surface options that build paths with the Node canvas's own Path2D. */
export const nodePaths: Pick<RenderOptions, 'makePath'> = {
  makePath: (d) => new Path2D(d) as unknown as globalThis.Path2D,
};

/** A small repeatable generator (mulberry32), for the wobble in pictures compared across runs. */
export function seeded(seed: number): () => number {
  let a = seed;
  return () => {
    a = (a + 0x6d2b79f5) | 0;
    let t = Math.imul(a ^ (a >>> 15), 1 | a);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

/** A canvas's pixels (or those of its top-left width × height), one number each, for comparing pictures exactly. */
export function pixels(canvas: Canvas, width = canvas.width, height = canvas.height): Uint32Array {
  return new Uint32Array(canvas.getContext('2d').getImageData(0, 0, width, height).data.buffer);
}

/** Where two pictures of the same size differ, as the first few points. */
export function differences(a: Uint32Array, b: Uint32Array, width: number): string[] {
  if (a.length !== b.length) return [`sizes ${a.length} and ${b.length}`];
  const out: string[] = [];
  for (let i = 0; i < a.length && out.length < 5; i++) if (a[i] !== b[i]) out.push(`${i % width},${Math.floor(i / width)}`);
  return out;
}
