// What lies under a point of a page, in document coordinates. Later items are
// drawn above earlier ones, so the search runs from the end of each list.
import type { ResizeEdge } from '../edits';
import { boxOf, isPlaced, type BodyEntry, type Box, type PlacedItem } from '../model';
import { innerItems, type PageLike } from '../queries';
import { handlePoints } from '../render/decorations';

/** How far from a handle's centre, across and down, a point still takes it. */
export const HANDLE_REACH = 7;

const contains = (box: Box, x: number, y: number) => x >= box.x && x <= box.x + box.w && y >= box.y && y <= box.y + box.h;

function topmostAt(entries: readonly BodyEntry[], x: number, y: number): PlacedItem | undefined {
  for (let i = entries.length - 1; i >= 0; i--) {
    const entry = entries[i]!;
    if (isPlaced(entry) && contains(boxOf(entry), x, y)) return entry;
  }
  return undefined;
}

/** The topmost top-level item whose box holds the point, edges included. */
export const hitTestTop = (page: Pick<PageLike, 'elements'>, x: number, y: number): PlacedItem | undefined =>
  topmostAt(page.elements, x, y);

/** The deepest item under the point: the top-level hit, then inside it while some inner item holds the point. */
export function hitTestLeaf(page: Pick<PageLike, 'elements'>, x: number, y: number): PlacedItem | undefined {
  let hit = hitTestTop(page, x, y);
  for (;;) {
    const inner = hit && innerItems(hit);
    const deeper = inner && topmostAt(inner, x, y);
    if (!deeper) return hit;
    hit = deeper;
  }
}

/** The union of the selected top-level items' boxes; none when none of them is on the page. */
export function selectionBox(page: Pick<PageLike, 'elements'>, ids: Iterable<string>): Box | undefined {
  const wanted = new Set(ids);
  const boxes = page.elements.filter((e): e is PlacedItem => isPlaced(e) && wanted.has(e.id)).map(boxOf);
  if (boxes.length === 0) return undefined;
  const left = Math.min(...boxes.map((b) => b.x));
  const top = Math.min(...boxes.map((b) => b.y));
  const right = Math.max(...boxes.map((b) => b.x + b.w));
  const bottom = Math.max(...boxes.map((b) => b.y + b.h));
  return { x: left, y: top, w: right - left, h: bottom - top };
}

/** The first handle of `box`, from the top-left corner clockwise, within reach of the point. */
export function hitHandle(box: Box | undefined, x: number, y: number): ResizeEdge | undefined {
  if (!box) return undefined;
  return handlePoints(box).find((p) => Math.abs(p.x - x) <= HANDLE_REACH && Math.abs(p.y - y) <= HANDLE_REACH)?.name;
}

/** The ids of the top-level items whose boxes touch or overlap `rect`. */
export function itemsInRect(page: Pick<PageLike, 'elements'>, rect: Box): string[] {
  return page.elements
    .filter(isPlaced)
    .filter((item) => {
      const b = boxOf(item);
      return b.x <= rect.x + rect.w && b.x + b.w >= rect.x && b.y <= rect.y + rect.h && b.y + b.h >= rect.y;
    })
    .map((item) => item.id);
}
