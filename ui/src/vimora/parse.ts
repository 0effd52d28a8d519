// Text to document: finds the blocks, takes out and compiles the component
// definitions (imported ones first), then parses each remaining block as a page.
import { extractBlocks } from './blocks';
import { isElementType } from './catalogue';
import { compileBodies, cutDefinitions, expandBodies, validateLocal, type CutDefinition } from './definitions';
import { Expander } from './expand';
import { splitFrontMatter } from './meta';
import type { Arrow, ComponentDefinition, ComponentInstance, VimoraDocument, VimoraItem, VimoraPage } from './model';
import { parseStatements } from './statements';

export interface ParseOptions {
  /** The whole text is one page's statements: no fences, pages or definitions. */
  raw?: boolean;
  /** Texts whose component definitions the document may use. */
  imports?: string | readonly string[];
}

const page = (index: number, name: string | undefined, { items, arrows }: { items: VimoraItem[]; arrows: Arrow[] }): VimoraPage => ({
  id: `p${index}`,
  name: name ?? `Page ${index + 1}`,
  elements: items,
  arrows,
});

/** The definitions of the imported texts that a document may use. */
function importedDefinitions(imports: ParseOptions['imports']): CutDefinition[] {
  const texts = imports === undefined ? [] : typeof imports === 'string' ? [imports] : imports;
  const cut = texts.flatMap((text) => extractBlocks(text).flatMap((block) => cutDefinitions(block.body).definitions));
  return cut.filter(({ definition: { name } }) => {
    if (!isElementType(name)) return true;
    // It would shadow the built-in type everywhere it is drawn.
    console.warn(`[vimora-imports] Skipping imported component "${name}": the name is a built-in element type`);
    return false;
  });
}

/**
 * The component definitions of imported texts, one per name (the last).
 * Their bodies may use the document's own definitions, `local`.
 */
export function importedComponents(
  imports: NonNullable<ParseOptions['imports']>,
  local: readonly ComponentDefinition[] = [],
): ComponentDefinition[] {
  const cut = importedDefinitions(imports);
  const table = new Map<string, ComponentDefinition>(cut.map(({ definition }) => [definition.name, definition]));
  for (const definition of local) table.set(definition.name, definition);
  compileBodies(cut, table);
  const imported = new Map(cut.map(({ definition }) => [definition.name, definition]));
  return [...imported.values()];
}

/** Parses wireframe text into a document; raises `VimoraParseError` and nothing else. */
export function parseDocument(text: string, options: ParseOptions = {}): VimoraDocument {
  if (options.raw) {
    const parsed = parseStatements(text, { page: 0, components: new Map(), componentBody: false });
    return { pages: [page(0, undefined, parsed)], components: [] };
  }
  const blocks = extractBlocks(splitFrontMatter(text)?.body ?? text).map((block) => ({ name: block.name, ...cutDefinitions(block.body) }));
  const imported = importedDefinitions(options.imports);
  const local = blocks.flatMap((block) => block.definitions);

  const table = new Map<string, ComponentDefinition>();
  for (const { definition } of [...imported, ...local]) table.set(definition.name, definition);
  compileBodies([...imported, ...local], table);
  const components = local.map((cut) => cut.definition);
  validateLocal(components);

  const expander = new Expander(table);
  expandBodies(components, expander);
  const context = { components: table, componentBody: false, expand: (instance: ComponentInstance) => expander.expand(instance) };
  const pages: VimoraPage[] = [];
  for (const block of blocks) {
    if (block.rest.trim() === '') continue;
    pages.push(page(pages.length, block.name, parseStatements(block.rest, { ...context, page: pages.length })));
  }
  if (pages.length === 0) pages.push({ id: 'p0', name: 'Page 1', elements: [], arrows: [] });
  return { pages, components };
}
