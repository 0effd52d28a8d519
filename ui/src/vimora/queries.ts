// Looking things up in a document: items by id, component instances, the
// component list, and the ids a page already uses.
import type { Arrow, BodyEntry, ComponentDefinition, ComponentInstance, PlacedItem, VimoraItem } from './model';
import { isArrow } from './model';

/** A page, or the stand-in page whose elements are a component body being edited. */
export interface PageLike {
  id: string;
  elements: BodyEntry[];
  arrows: Arrow[];
}

/** The lists nested in an item: children and slot content, and with `expansions` its expansion. */
export function nestedLists(item: VimoraItem, expansions: boolean): VimoraItem[][] {
  switch (item.kind) {
    case 'slot':
      return [];
    case 'flex-container':
      return [item.children];
    case 'component-instance': {
      const slots = item.slots ? Object.keys(item.slots).map((k) => item.slots![k]!) : [];
      return expansions ? [...slots, item.expanded] : slots;
    }
    default:
      return item.children ? [item.children] : [];
  }
}

/** Every placed item of `entries` at every depth, parents first. */
export function* allItems(entries: readonly BodyEntry[], expansions: boolean): Generator<PlacedItem> {
  for (const entry of entries) {
    if (isArrow(entry) || entry.kind === 'slot') continue;
    yield entry;
    for (const list of nestedLists(entry, expansions)) yield* allItems(list, expansions);
  }
}

/** What is drawn inside an item: a row's children, an instance's expansion, a primitive's children. */
export const innerItems = (item: PlacedItem): VimoraItem[] | undefined =>
  item.kind === 'flex-container' ? item.children : item.kind === 'component-instance' ? item.expanded : item.children;

/** The first item with `id`, depth first: an item, then its inner items. */
export function findInItems(entries: readonly BodyEntry[], id: string): PlacedItem | undefined {
  for (const entry of entries) {
    if (isArrow(entry) || entry.kind === 'slot') continue;
    if (entry.id === id) return entry;
    const inner = innerItems(entry);
    const found = inner && findInItems(inner, id);
    if (found) return found;
  }
  return undefined;
}

/** The first item with `id` on the pages, in order. */
export function findItem(pages: readonly PageLike[], id: string): PlacedItem | undefined {
  for (const page of pages) {
    const found = findInItems(page.elements, id);
    if (found) return found;
  }
  return undefined;
}

/** The instances on a page (of `name`, or all), at every depth but not inside expansions. */
export function instances(page: Pick<PageLike, 'elements'>, name?: string): ComponentInstance[] {
  const out: ComponentInstance[] = [];
  for (const item of allItems(page.elements, false)) {
    if (item.kind === 'component-instance' && (name === undefined || item.componentName === name)) out.push(item);
  }
  return out;
}

/** How many instances of `name` the pages hold, at every depth. */
export const countInstances = (pages: readonly Pick<PageLike, 'elements'>[], name: string): number =>
  pages.reduce((sum, page) => sum + instances(page, name).length, 0);

/** Every id an item on the page uses, nested and expanded ones included. */
export const idsOn = (page: Pick<PageLike, 'elements'>): Set<string> => new Set([...allItems(page.elements, true)].map((i) => i.id));

/** The names of the components a definition's body uses, at every depth. */
export function componentsUsedBy(definition: ComponentDefinition): Set<string> {
  const names = new Set<string>();
  for (const item of allItems(definition.body, false)) if (item.kind === 'component-instance') names.add(item.componentName);
  return names;
}

export interface ImportedComponent {
  definition: ComponentDefinition;
  /** Where it comes from, for the components panel. */
  hint?: string;
}

export interface ComponentInfo {
  name: string;
  params: string[];
  origin: 'local' | 'imported';
  definition: ComponentDefinition;
  /** Instances on the current page. */
  instanceCount: number;
  hint?: string;
}

/** Local definitions, then the imported ones no local one overrides. */
export function components(
  document: { components: readonly ComponentDefinition[] },
  page: Pick<PageLike, 'elements'> | undefined,
  imported: readonly ImportedComponent[] = [],
): ComponentInfo[] {
  const count = (name: string) => (page ? instances(page, name).length : 0);
  const local = new Set(document.components.map((d) => d.name));
  return [
    ...document.components.map((definition) => ({
      name: definition.name, params: definition.params, origin: 'local' as const, definition, instanceCount: count(definition.name),
    })),
    ...imported
      .filter(({ definition }) => !local.has(definition.name))
      .map(({ definition, hint }) => ({
        name: definition.name, params: definition.params, origin: 'imported' as const, definition,
        instanceCount: count(definition.name), ...(hint !== undefined ? { hint } : {}),
      })),
  ];
}
