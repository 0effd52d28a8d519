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
