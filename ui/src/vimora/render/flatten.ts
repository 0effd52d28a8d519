// What a page draws: its primitives in painting order, each at its drawn box.
import { isPrimitive, type Box, type PrimitiveElement, type VimoraItem, type VimoraPage } from '../model';

export interface FlatItem {
  el: PrimitiveElement;
  box: Box;
}

/**
 * Containers and component instances are not drawn; their contents are. A
 * primitive is drawn at its laid-out box, else at its declared one moved
 * with its drawn parent. Layout has already placed an instance's contents
 * where they belong, so they are drawn without any offset.
 */
export function flatten(page: Pick<VimoraPage, 'elements'>): FlatItem[] {
  const out: FlatItem[] = [];
  const walk = (items: readonly VimoraItem[], dx: number, dy: number) => {
    for (const item of items) {
      if (isPrimitive(item)) {
        const box = item.computed ?? { x: item.x + dx, y: item.y + dy, w: item.w, h: item.h };
        out.push({ el: item, box });
        if (item.children) walk(item.children, box.x - item.x, box.y - item.y);
      } else if (item.kind === 'flex-container') walk(item.children, dx, dy);
      else if (item.kind === 'component-instance') walk(item.expanded, 0, 0);
    }
  };
  walk(page.elements, 0, 0);
  return out;
}

/** The union of the drawn boxes; none when nothing is drawn. */
export function contentBounds(items: readonly FlatItem[]): Box | undefined {
  if (items.length === 0) return undefined;
  let [left, top, right, bottom] = [Infinity, Infinity, -Infinity, -Infinity];
  for (const { box } of items) {
    left = Math.min(left, box.x);
    top = Math.min(top, box.y);
    right = Math.max(right, box.x + box.w);
    bottom = Math.max(bottom, box.y + box.h);
  }
  return { x: left, y: top, w: right - left, h: bottom - top };
}
