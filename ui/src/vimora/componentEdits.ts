// The editor's changes to component definitions and their instances. They
// raise `ComponentMutationError`; a refused change leaves the document as it was.
import { isElementType } from './catalogue';
import { cloneItem } from './clone';
import { dictFrom } from './dict';
import { dropArrows, toCoordinate, touches } from './edits';
import { ComponentMutationError, VimoraParseError } from './errors';
import { Expander, referencesIn, type ComponentTable } from './expand';
import type { BodyEntry, ComponentDefinition, ComponentInstance, PlacedItem, VimoraDocument, VimoraItem, VimoraPage } from './model';
import { boxOf, isPlaced } from './model';
import { parseDocument, type ParseOptions } from './parse';
import { allItems, componentsUsedBy, countInstances, findItem, idsOn, nestedLists, type PageLike } from './queries';
import { canWriteKey, serializeDocument } from './serialize';
import { IDENTIFIER, PARAM_NAME } from './vocabulary';

/** The definitions an instance may expand from: imported ones, overridden by local ones. */
export function componentTable(document: Pick<VimoraDocument, 'components'>, imported: readonly ComponentDefinition[] = []): ComponentTable {
  return new Map([...imported, ...document.components].map((d) => [d.name, d]));
}

function checkName(name: string): void {
  if (!IDENTIFIER.test(name)) throw new ComponentMutationError(`Invalid component name "${name}" (must match /^[A-Za-z][A-Za-z0-9_-]*$/)`);
  if (isElementType(name)) throw new ComponentMutationError(`Component name "${name}" collides with a built-in element type`);
}

function checkParams(name: string, given: readonly string[]): string[] {
  const params = given.map((p) => p.trim()).filter((p) => p !== '');
  const seen = new Set<string>();
  for (const param of params) {
    if (!PARAM_NAME.test(param))
      throw new ComponentMutationError(`Component "${name}" has invalid param "${param}" (must match /^[A-Za-z_][A-Za-z0-9_]*$/)`);
    if (seen.has(param)) throw new ComponentMutationError(`Component "${name}" has duplicate param "${param}"`);
    seen.add(param);
  }
  return params;
}

const hasComponent = (document: VimoraDocument, name: string) => document.components.some((d) => d.name === name);

/** Appends a new local definition; an empty body becomes one box. */
export function createComponent(
  document: VimoraDocument,
  request: { name: string; params?: readonly string[]; body?: BodyEntry[] },
): ComponentDefinition {
  const { name } = request;
  checkName(name);
  if (hasComponent(document, name)) throw new ComponentMutationError(`Component "${name}" already exists`);
  const params = checkParams(name, request.params ?? []);
  const body: BodyEntry[] = request.body?.length
    ? request.body
    : [{ id: 'c0', type: 'box', x: 0, y: 0, w: 200, h: 100, label: '', attrs: dictFrom([]) }];
  const definition = { name, params, body };
  document.components.push(definition);
  return definition;
}

/** Removes, at every depth of `list` and inside expansions, the instances of `name`; collects their ids. */
function dropInstances(list: VimoraItem[], name: string, gone: Set<string>): void {
  const kept = list.filter((item) => {
    if (item.kind !== 'component-instance' || item.componentName !== name) return true;
    gone.add(item.id);
    return false;
  });
  if (kept.length !== list.length) list.splice(0, list.length, ...kept);
  for (const item of list) for (const inner of nestedLists(item, true)) dropInstances(inner, name, gone);
}

/**
 * Deletes a local definition. Refused while another definition (local or
 * imported) uses it; its instances anywhere on any page go too when asked,
 * and must be none otherwise.
 */
export function deleteComponent(
  document: VimoraDocument,
  name: string,
  options: { deleteInstances?: boolean; imported?: readonly ComponentDefinition[] } = {},
): boolean {
  const index = document.components.findIndex((d) => d.name === name);
  if (index < 0) return false;
  const importedSameName = options.imported?.some((d) => d.name === name) ?? false;
  const users = [
    ...document.components.filter((d) => d.name !== name),
    // An imported body would fall back on an imported definition of the same name.
    ...(importedSameName ? [] : (options.imported ?? [])),
  ].filter((d) => componentsUsedBy(d).has(name));
  if (users.length > 0) throw new ComponentMutationError(`Cannot delete component "${name}": component "${users[0]!.name}" uses it`);
  const count = countInstances(document.pages, name);
  if (count > 0 && !options.deleteInstances) {
    throw new ComponentMutationError(
      `Cannot delete component "${name}": ${count} instance(s) still reference it. Pass { deleteInstances: true } to drop them.`,
    );
  }
  for (const page of document.pages) {
    const gone = new Set<string>();
    dropInstances(page.elements, name, gone);
    if (gone.size > 0) dropArrows(page, gone);
  }
  document.components.splice(index, 1);
  return true;
}

/** An instance id `{name}{i}` that no item on the page uses yet, nested ones included. */
function freshInstanceId(page: PageLike, name: string): string {
  const taken = idsOn(page);
  let i = 0;
  while (taken.has(`${name}${i}`)) i++;
  return `${name}${i}`;
}

/** Appends an instance of a local component; its expansion comes from re-reading the text. */
export function instantiate(
  document: VimoraDocument,
  page: PageLike,
  name: string,
  x: number,
  y: number,
  size: { w?: number; h?: number } = {},
): string {
  if (!hasComponent(document, name)) throw new ComponentMutationError(`Cannot instantiate "${name}": no such local component`);
  const extent = (v: number, fallback: number) => (Number.isFinite(v) ? Math.max(1, Math.round(v)) : fallback);
  const instance: ComponentInstance = {
    kind: 'component-instance',
    id: freshInstanceId(page, name),
    componentName: name,
    x: toCoordinate(x),
    y: toCoordinate(y),
    w: extent(size.w ?? 200, 200),
    h: extent(size.h ?? 120, 120),
    params: dictFrom([]),
    expanded: [],
  };
  page.elements.push(instance);
  return instance.id;
}

const expansionFailure = (error: unknown): never => {
  if (error instanceof VimoraParseError) throw new ComponentMutationError(error.message);
  throw error;
};

/** Replaces an instance's parameters (empty values dropped) and expands it again. */
export function updateInstanceParams(
  pages: readonly PageLike[],
  id: string,
  params: Readonly<Record<string, string>>,
  table: ComponentTable,
): boolean {
  const instance = findItem(pages, id);
  if (instance?.kind !== 'component-instance') return false;
  const entries = Object.keys(params).map((k) => [k, params[k]!] as const).filter(([, v]) => v !== '');
  const refused = entries.find(([k]) => !canWriteKey(k, 'instance'));
  if (refused) throw new ComponentMutationError(`Cannot set parameter "${refused[0]}" of "${id}"`);
  const updated = { ...instance, params: dictFrom(entries) };
  let expanded: VimoraItem[] = [];
  try {
    expanded = new Expander(table).expand(updated);
  } catch (error) {
    expansionFailure(error);
  }
  Object.assign(instance, { params: updated.params, expanded });
  return true;
}

/** The `${name}` and `$name` references in the items' texts, in order of first appearance. */
function discoverParams(items: readonly PlacedItem[]): string[] {
  const names = new Set<string>();
  for (const item of allItems(items, false)) {
    const texts =
      item.kind === 'component-instance'
        ? Object.values(item.params)
        : item.kind === 'flex-container'
          ? []
          : [item.label, item.note ?? '', ...Object.values(item.attrs).filter((v): v is string => typeof v === 'string')];
    for (const text of texts) for (const name of referencesIn(text)) names.add(name);
  }
  return [...names];
}

/**
 * Turns top-level items of a page into a new component and one instance of
 * it in their place. The result is checked by writing and reading the text
 * again before the document changes, so a promotion never leaves text that
 * does not parse.
 */
export function promoteToComponent(
  document: VimoraDocument,
  page: VimoraPage,
  request: { name: string; ids: readonly string[]; params?: readonly string[] },
  options: Pick<ParseOptions, 'imports'> = {},
): { instanceId: string; componentName: string } {
  const { name, ids } = request;
  if (ids.length === 0) throw new ComponentMutationError('Cannot promote: no items selected');
  checkName(name);
  if (hasComponent(document, name)) throw new ComponentMutationError(`A component named "${name}" already exists`);
  const topLevel = new Set(page.elements.filter(isPlaced).map((i) => i.id));
  const missing = ids.find((id) => !topLevel.has(id));
  if (missing !== undefined) {
    throw new ComponentMutationError(
      `Cannot promote: item "${missing}" is not a top-level element on the current page (nested items can't be lifted in v1)`,
    );
  }
  const wanted = new Set(ids);
  const items = page.elements.filter((e): e is PlacedItem => isPlaced(e) && wanted.has(e.id));
  const boxes = items.map(boxOf);
  const left = Math.max(0, Math.floor(Math.min(...boxes.map((b) => b.x))));
  const top = Math.max(0, Math.floor(Math.min(...boxes.map((b) => b.y))));
  const width = Math.max(1, Math.ceil(Math.max(...boxes.map((b) => b.x + b.w)) - left));
  const height = Math.max(1, Math.ceil(Math.max(...boxes.map((b) => b.y + b.h)) - top));

  const body = items.map((item) => ({ ...cloneItem(item, { dropExpansions: true }), x: Math.max(0, item.x - left), y: Math.max(0, item.y - top) }));
  const params = checkParams(name, request.params?.some((p) => p.trim() !== '') ? request.params : discoverParams(items));
  const definition: ComponentDefinition = { name, params, body };
  const instance: ComponentInstance = {
    kind: 'component-instance', id: freshInstanceId(page, name), componentName: name,
    x: left, y: top, w: width, h: height, params: dictFrom([]), expanded: [],
  };
  const after: VimoraPage = {
    ...page,
    elements: [...page.elements.filter((e) => !wanted.has(e.kind === 'slot' ? '' : e.id)), instance],
    arrows: page.arrows.filter((a) => !touches(a.from, wanted) && !touches(a.to, wanted)),
  };
  const candidate: VimoraDocument = {
    pages: document.pages.map((p) => (p === page ? after : p)),
    components: [...document.components, definition],
  };
  try {
    parseDocument(serializeDocument(candidate), options);
  } catch (error) {
    throw new ComponentMutationError(`Cannot promote: ${error instanceof Error ? error.message : String(error)}`);
  }
  page.elements.splice(0, page.elements.length, ...after.elements);
  page.arrows.splice(0, page.arrows.length, ...after.arrows);
  document.components.push(definition);
  return { instanceId: instance.id, componentName: name };
}
