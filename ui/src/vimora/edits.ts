// The editor's changes to items on a page. Each acts in place and reports
// whether anything changed; none leaves the document in a state whose text
// would not parse back.
import { isElementType } from './catalogue';
import { cloneItem } from './clone';
import { dictDelete, dictSet, emptyDict } from './dict';
import type { AttrValue, BodyEntry, Box, PlacedItem, PrimitiveElement, VimoraItem } from './model';
import { isArrow } from './model';
import { findItem, idsOn, nestedLists, type PageLike } from './queries';
import { canWriteKey } from './serialize';

export const MIN_SIZE = 16;

/** A coordinate the text can hold: a non-negative integer. */
export const toCoordinate = (value: number): number => (Number.isFinite(value) ? Math.max(0, Math.round(value)) : 0);

/** Moves the computed boxes in `items`, and their declared positions unless they sit inside a primitive. */
export function shiftItems(items: readonly VimoraItem[], dx: number, dy: number, declared: boolean): void {
  for (const item of items) {
    if (item.kind === 'slot') continue;
    if (declared) {
      item.x += dx;
      item.y += dy;
    }
    if (item.computed) item.computed = { ...item.computed, x: item.computed.x + dx, y: item.computed.y + dy };
    // A primitive's children are placed relative to it; only their computed boxes are absolute.
    const inner = item.kind === undefined ? false : declared;
    for (const list of nestedLists(item, true)) shiftItems(list, dx, dy, inner);
  }
}

/** Moves an item by (dx, dy), not past the top-left corner; an instance's expansion follows at once. */
export function moveItem(item: PlacedItem, dx: number, dy: number): boolean {
  const x = toCoordinate(item.x + dx);
  const y = toCoordinate(item.y + dy);
  if (x === item.x && y === item.y) return false;
  if (item.kind === 'component-instance') shiftItems(item.expanded, x - item.x, y - item.y, true);
  item.x = x;
  item.y = y;
  return true;
}

export type ResizeEdge = 'nw' | 'n' | 'ne' | 'e' | 'se' | 's' | 'sw' | 'w';

/**
 * Resizes from the box at drag start by a total (dx, dy) at `edge`. A drag
 * past the opposite side stops at the minimum size instead of being ignored.
 */
export function resizeItem(item: PlacedItem, edge: ResizeEdge, dx: number, dy: number, origin: Box): boolean {
  if (!Number.isFinite(dx) || !Number.isFinite(dy)) return false;
  let left = origin.x;
  let top = origin.y;
  let right = origin.x + origin.w;
  let bottom = origin.y + origin.h;
  if (edge.includes('w')) left = Math.max(0, Math.min(left + dx, right - MIN_SIZE));
  if (edge.includes('e')) right = Math.max(right + dx, left + MIN_SIZE);
  if (edge.includes('n')) top = Math.max(0, Math.min(top + dy, bottom - MIN_SIZE));
  if (edge.includes('s')) bottom = Math.max(bottom + dy, top + MIN_SIZE);
  const x = toCoordinate(left);
  const y = toCoordinate(top);
  const w = item.w === 'auto' ? 'auto' : Math.max(MIN_SIZE, Math.round(right) - x);
  const h = item.h === 'auto' ? 'auto' : Math.max(MIN_SIZE, Math.round(bottom) - y);
  if (x === item.x && y === item.y && w === item.w && h === item.h) return false;
  if (item.kind === 'component-instance') shiftItems(item.expanded, x - item.x, y - item.y, true);
  Object.assign(item, { x, y, w, h });
  return true;
}

/** The page number in automatic ids: the digits of an id `p{n}`, else 0. */
const pageNumber = (page: PageLike) => /^p(\d+)$/.exec(page.id)?.[1] ?? '0';

/** `p{k}e{i}` with the smallest i that no item on the page uses. */
function freshElementId(page: PageLike, taken = idsOn(page)): string {
  let i = 0;
  while (taken.has(`p${pageNumber(page)}e${i}`)) i++;
  const id = `p${pageNumber(page)}e${i}`;
  taken.add(id);
  return id;
}

/** Appends a new primitive on top of the page; only catalogue types, whose text reads back. */
export function addElement(
  page: PageLike,
  type: string,
  x: number,
  y: number,
  options: { w?: number; h?: number; label?: string } = {},
): string | undefined {
  if (!isElementType(type)) return undefined;
  const element: PrimitiveElement = {
    id: freshElementId(page),
    type,
    x: toCoordinate(x),
    y: toCoordinate(y),
    w: toCoordinate(options.w ?? 120),
    h: toCoordinate(options.h ?? 36),
    label: options.label ?? '',
    attrs: emptyDict(),
  };
  page.elements.push(element);
  return element.id;
}

/** Keeps the entries of `list` that pass, in place (a component body is edited through its own list). */
function keepInPlace<T>(list: T[], keep: (entry: T) => boolean): number {
  const kept = list.filter(keep);
  const removed = list.length - kept.length;
  if (removed > 0) list.splice(0, list.length, ...kept);
  return removed;
}

/** Whether an arrow end is one of `ids` or lies inside one of them (an expansion). */
export const touches = (end: string, ids: ReadonlySet<string>): boolean =>
  ids.has(end) || [...ids].some((id) => end.startsWith(`${id}.`));

/** Drops the arrows (of the page, or among a body's entries) that touch `ids`. */
export function dropArrows(page: PageLike, ids: ReadonlySet<string>): void {
  const keep = (a: { from: string; to: string }) => !touches(a.from, ids) && !touches(a.to, ids);
  keepInPlace(page.arrows, keep);
  keepInPlace(page.elements, (e: BodyEntry) => !isArrow(e) || keep(e));
}

/** Removes top-level items by id and the arrows that touch them; returns how many went. */
export function removeItems(pages: readonly PageLike[], ids: readonly string[]): number {
  const wanted = new Set(ids);
  let removed = 0;
  for (const page of pages) {
    const gone = new Set<string>();
    removed += keepInPlace(page.elements, (e) => {
      if (isArrow(e) || e.kind === 'slot' || !wanted.has(e.id)) return true;
      gone.add(e.id);
      return false;
    });
    if (gone.size > 0) dropArrows(page, gone);
  }
  return removed;
}

/** Copies the listed top-level primitives 12 px right and down; rows and instances are left out. */
export function duplicateItems(page: PageLike, ids: readonly string[]): string[] {
  const wanted = new Set(ids);
  const taken = idsOn(page);
  const copies: PrimitiveElement[] = [];
  for (const entry of page.elements) {
    if (isArrow(entry) || entry.kind !== undefined || !wanted.has(entry.id)) continue;
    copies.push({ ...cloneItem(entry), id: freshElementId(page, taken), x: entry.x + 12, y: entry.y + 12 });
  }
  page.elements.push(...copies);
  return copies.map((c) => c.id);
}

export function setLabel(pages: readonly PageLike[], id: string, label: string): boolean {
  const item = findItem(pages, id);
  if (!item || item.kind !== undefined || item.label === label) return false;
  item.label = label;
  return true;
}

/**
 * Sets (or with no value removes) an attribute of a primitive or a parameter
 * of an instance. Keys the text keeps elsewhere (`id`, flex and container
 * keys) or cannot write are refused, as are rows and columns.
 */
export function setAttr(pages: readonly PageLike[], id: string, key: string, value?: AttrValue): boolean {
  const item = findItem(pages, id);
  if (!item || item.kind === 'flex-container') return false;
  if (item.kind === 'component-instance') {
    if (!canWriteKey(key, 'instance')) return false;
    if (value === undefined) return dictDelete(item.params, key);
    dictSet(item.params, key, String(value));
    return true;
  }
  if (!canWriteKey(key, 'element')) return false;
  if (value === undefined) return dictDelete(item.attrs, key);
  dictSet(item.attrs, key, value);
  return true;
}

export type ZOrder = 'front' | 'back' | 'forward' | 'backward';

function reorderList(list: BodyEntry[], listed: (e: BodyEntry) => boolean, how: ZOrder): void {
  if (how === 'front' || how === 'back') {
    const chosen = list.filter(listed);
    const others = list.filter((e) => !listed(e));
    list.splice(0, list.length, ...(how === 'front' ? [...others, ...chosen] : [...chosen, ...others]));
    return;
  }
  const swap = (i: number, j: number) => ([list[i], list[j]] = [list[j]!, list[i]!]);
  if (how === 'forward') {
    for (let i = list.length - 2; i >= 0; i--) if (listed(list[i]!) && !listed(list[i + 1]!)) swap(i, i + 1);
  } else {
    for (let i = 1; i < list.length; i++) if (listed(list[i]!) && !listed(list[i - 1]!)) swap(i, i - 1);
  }
}

/** Changes the drawing order of top-level items; true when some page's order changed. */
export function reorder(pages: readonly PageLike[], ids: readonly string[], how: ZOrder): boolean {
  const wanted = new Set(ids);
  const listed = (e: BodyEntry) => !isArrow(e) && e.kind !== 'slot' && wanted.has(e.id);
  let changed = false;
  for (const page of pages) {
    const before = [...page.elements];
    reorderList(page.elements, listed, how);
    if (page.elements.some((e, i) => e !== before[i])) changed = true;
  }
  return changed;
}
