// Formatting: a file's wireframes parsed and written back by the serialiser.
// A Markdown page gets new fence bodies only, everything else kept byte for
// byte; each fence holds what it held before, its definitions first, then its
// page. A plain wireframe file becomes the serialiser's plain text after its
// front matter.
import { importedComponents, parseDocument, serializeDocument, type VimoraDocument } from '../../src/vimora';
import { extractBlocks } from '../../src/vimora/blocks';
import { cutDefinitions } from '../../src/vimora/definitions';
import { splitFrontMatter } from '../../src/vimora/meta';
import { fencesOf, wireframeLines } from './pages';

/**
 * The written text of each definition of the document and of each page. The
 * imported definitions are handed to the serialiser too, but not kept: an
 * instance of one keeps the sizes it leaves to its definition (`auto`).
 */
function writtenParts(document: VimoraDocument, imports: readonly string[]): { definitions: string[]; pages: string[] } {
  const imported = imports.length > 0 ? importedComponents(imports, document.components) : [];
  const components = [...imported, ...document.components];
  // In the Markdown form the definitions share the first fence, one blank line apart; every page has a fence of its own.
  const lines = serializeDocument({ ...document, components }).split('\n');
  const bodies = fencesOf(lines).map(({ open, close }) => lines.slice(open + 1, close).join('\n'));
  const definitions = components.length > 0 ? bodies.shift()!.split('\n\n').slice(imported.length) : [];
  return { definitions, pages: bodies };
}

export function formatMarkdownPage(text: string, imports: readonly string[]): string {
  const { definitions, pages } = writtenParts(parseDocument(wireframeLines(text), { imports }), imports);
  const lines = text.split('\n');
  const out: string[] = [];
  let definition = 0;
  let page = 0;
  let copied = 0;
  for (const { open, close } of fencesOf(lines)) {
    const body = lines.slice(open + 1, close);
    const cut = cutDefinitions(body.join('\n'));
    const parts = definitions.slice(definition, (definition += cut.definitions.length));
    // Only a fence with statements besides its definitions made a page.
    if (cut.rest.trim() !== '') parts.push(pages[page++]!);
    out.push(...lines.slice(copied, open + 1), ...(parts.length > 0 ? parts.join('\n\n').split('\n') : body));
    copied = close;
  }
  out.push(...lines.slice(copied));
  return out.join('\n');
}

export function formatWireframeFile(text: string, imports: readonly string[]): string {
  const body = splitFrontMatter(text)?.body ?? text;
  // Text that does not read as wireframes at all is not rewritten as an empty page.
  if (extractBlocks(body).length === 0) return text;
  const document = parseDocument(text, { imports });
  const { definitions, pages } = writtenParts(document, imports);
  const written = [...definitions, ...pages.map((lines, i) => `--- ${document.pages[i]!.name}\n${lines}`)].join('\n\n');
  return text.slice(0, text.length - body.length) + written + '\n';
}
