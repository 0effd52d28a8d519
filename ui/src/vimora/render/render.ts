// Draws one page of a laid-out document on a canvas.
import { boxOf, isPlaced, type VimoraDocument, type VimoraPage } from '../model';
import { findInItems } from '../queries';
import { drawArrow } from './arrows';
import { drawHandles, drawPrimitive } from './decorations';
import { DRAWINGS } from './drawings';
import { flatten } from './flatten';
import { knownReach, rememberReach } from './reach';
import { SELECTION } from './sketch';
import { Surface, type Context2D, type SurfaceOptions } from './surface';

export interface CanvasLike {
  width: number;
  height: number;
  getContext(id: '2d'): Context2D | null;
}

export interface RenderOptions extends SurfaceOptions {
  width?: number;
  height?: number;
  /** The dotted background; on by default. */
  grid?: boolean;
  /** An index, or a page's id or name; the first page otherwise. */
  page?: number | string;
  selectedIds?: ReadonlySet<string>;
  zoom?: number;
  /**
   * For a document drawn again after small changes (the editor's): where
   * each element painted is remembered, and later drawings pass over the
   * elements that cannot show. Not with a caller's own `random`.
   */
  rememberReaches?: boolean;
  /** For the dotted background drawn once and copied; the document's canvases by default. */
  makeCanvas?: MakeCanvas;
}

export function pickPage(document: VimoraDocument, page: number | string | undefined): VimoraPage | undefined {
  const { pages } = document;
  const found = typeof page === 'number' ? pages[page] : page === undefined ? undefined : pages.find((p) => p.id === page || p.name === page);
  return found ?? pages[0];
}

const GRID_STEP = 20;

/** Makes a blank canvas of a size; the dotted background is drawn on one once, then copied. */
export type MakeCanvas = (width: number, height: number) => CanvasLike;

const documentCanvas: MakeCanvas | undefined =
  typeof document === 'undefined'
    ? undefined
    : (width, height) => Object.assign(document.createElement('canvas'), { width, height });

function paintGrid(ctx: Context2D, width: number, height: number): void {
  ctx.fillStyle = '#fafaf8';
  ctx.fillRect(0, 0, width, height);
  // One path for all the dots: a fill per dot costs more than the whole drawing on a large canvas.
  ctx.beginPath();
  for (let x = GRID_STEP; x < width; x += GRID_STEP) {
    for (let y = GRID_STEP; y < height; y += GRID_STEP) ctx.rect(x, y, 1.5, 1.5);
  }
  ctx.fillStyle = '#e8e8e4';
  ctx.fill();
}

/** A few painted backgrounds by maker and size; larger canvases draw theirs each time rather than hold one. */
const backgrounds = new WeakMap<MakeCanvas, Map<string, CanvasLike>>();
const KEPT_BACKGROUNDS = 2;
const KEPT_PIXELS = 2560 * 1600;

function keptBackground(make: MakeCanvas, width: number, height: number): CanvasLike | undefined {
  if (!Number.isInteger(width) || !Number.isInteger(height) || width <= 0 || height <= 0 || width * height > KEPT_PIXELS) return undefined;
  let bySize = backgrounds.get(make);
  if (!bySize) backgrounds.set(make, (bySize = new Map()));
  const key = `${width}x${height}`;
  let image = bySize.get(key);
  if (image) return image;
  image = make(width, height);
  const ctx = image.getContext('2d');
  if (!ctx) return undefined;
  paintGrid(ctx, width, height);
  if (bySize.size >= KEPT_BACKGROUNDS) bySize.delete(bySize.keys().next().value!);
  bySize.set(key, image);
  return image;
}

function background(ctx: Context2D, width: number, height: number, grid: boolean, make: MakeCanvas | undefined): void {
  if (!grid) {
    ctx.clearRect(0, 0, width, height);
    return;
  }
  // The copy is the painted grid pixel for pixel only where the context blends nothing into it.
  const image = make && ctx.globalAlpha === 1 && ctx.globalCompositeOperation === 'source-over' ? keptBackground(make, width, height) : undefined;
  if (image) ctx.drawImage(image as unknown as CanvasImageSource, 0, 0);
  else paintGrid(ctx, width, height);
}

export function render(canvas: CanvasLike, document: VimoraDocument, options: RenderOptions = {}): void {
  const { width = canvas.width, height = canvas.height, grid = true, zoom = 1, selectedIds = new Set<string>() } = options;
  if (canvas.width !== width) canvas.width = width;
  if (canvas.height !== height) canvas.height = height;
  const ctx = canvas.getContext('2d');
  if (!ctx) return;
  ctx.save();
  try {
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    background(ctx, width, height, grid, options.makeCanvas ?? documentCanvas);
    const page = pickPage(document, options.page);
    if (!page) return;
    if (zoom !== 1) ctx.scale(zoom, zoom);
    // A zoom the context refuses (or one that mirrors) leaves no view to leave things out of.
    const shown = zoom > 0 && zoom < Infinity ? { view: { x: 0, y: 0, w: width / zoom, h: height / zoom }, scale: zoom } : {};
    const s = new Surface(ctx, { ...options, ...shown });

    for (const arrow of page.arrows) {
      const from = findInItems(page.elements, arrow.from);
      const to = findInItems(page.elements, arrow.to);
      if (!from || !to) continue;
      const a = boxOf(from);
      const b = boxOf(to);
      drawArrow(s, a.x + a.w / 2, a.y + a.h, b.x + b.w / 2, b.y, arrow.label);
    }
    // Passing over a drawing would shift a caller's seeded numbers, and with them every later wobble.
    const skipping = options.rememberReaches === true && options.random === undefined;
    for (const { el, box } of flatten(page)) {
      const selected = selectedIds.has(el.id);
      if (!skipping) {
        drawPrimitive(s, el, box, selected, DRAWINGS);
        continue;
      }
      const reach = knownReach(el, box, selected, zoom);
      if (reach && !s.overlapsView(reach)) continue;
      s.track();
      drawPrimitive(s, el, box, selected, DRAWINGS);
      rememberReach(el, box, selected, zoom, s.tracked());
    }
    for (const item of page.elements) {
      if (!isPlaced(item) || item.kind === undefined || !selectedIds.has(item.id)) continue;
      const box = boxOf(item);
      s.rect(box.x - 1, box.y - 1, box.w + 2, box.h + 2, { stroke: SELECTION, strokeWidth: 1.5 });
      drawHandles(s, box);
    }
  } finally {
    ctx.restore();
  }
}
