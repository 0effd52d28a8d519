// Between the pointer's pixels and the document's units: the canvas may be
// shown at another size than its backing store, and the page may be zoomed.
import type { Box } from '../model';
import type { VimoraEditElement } from './element';

type Shown = Pick<VimoraEditElement, 'canvas' | 'backingScale' | 'getZoom'>;

const unitsPerPixel = (host: Shown) => host.backingScale() / host.getZoom();

/** The document point under a viewport point. */
export function toDocument(host: Shown, clientX: number, clientY: number): { x: number; y: number } {
  const rect = host.canvas.getBoundingClientRect();
  const k = unitsPerPixel(host);
  return { x: (clientX - rect.left) * k, y: (clientY - rect.top) * k };
}

/** A document box in CSS pixels from the canvas's top-left corner. */
export function shownBox(host: Shown, box: Box): Box {
  const k = unitsPerPixel(host);
  return { x: box.x / k, y: box.y / k, w: box.w / k, h: box.h / k };
}
