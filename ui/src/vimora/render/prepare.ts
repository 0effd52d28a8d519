// From wireframe text to a laid-out page and the canvas size it needs: the
// steps the view element and the headless renderer share.
import { componentTable } from '../componentEdits';
import { applyFlexLayout, initYoga } from '../layout';
import type { VimoraDocument, VimoraPage } from '../model';
import { importedComponents, parseDocument } from '../parse';
import { contentBounds, flatten } from './flatten';
import { pickPage } from './render';

export const DEFAULT_SIZE = { width: 860, height: 600 } as const;
export const DEFAULT_PADDING = 16;

/** Texts whose component definitions a wireframe may use. */
export type Imports = string | readonly string[] | null | undefined;

const someImports = (imports: Imports): imports is string | readonly string[] =>
  typeof imports === 'string' ? imports !== '' : (imports?.length ?? 0) > 0;

/**
 * Text with no fences, no page separators, no component definitions and no
 * imports is one page's statements. (A block that defines the components it
 * uses must not be read raw, where a definition is an unknown statement.)
 */
export const isRawText = (text: string, imports: Imports): boolean =>
  !text.includes('```') && !/^---/m.test(text) && !/^\s*component\s/m.test(text) && !someImports(imports);

/** Parses (raising `VimoraParseError`), then lays the document out once the engine is loaded. */
export async function prepareWireframe(text: string, imports: Imports): Promise<VimoraDocument> {
  const given = someImports(imports) ? imports : undefined;
  const document = parseDocument(text, { raw: isRawText(text, imports), imports: given });
  await initYoga();
  const imported = given ? importedComponents(given, document.components) : [];
  return applyFlexLayout(document, componentTable(document, imported));
}

/** A page named by a numeric string (an index) or by its id or name; the first otherwise. */
export const pageNamed = (document: VimoraDocument, page: string | null | undefined): VimoraPage | undefined =>
  pickPage(document, page === null || page === undefined ? undefined : /^\d+$/.test(page) ? Number(page) : page);

export interface SizeOptions {
  width: number;
  height: number;
  /** Grow to hold the whole content, never shrinking below width × height. */
  fitContent: boolean;
  padding?: number;
}

export function canvasSize(page: VimoraPage | undefined, { width, height, fitContent, padding = DEFAULT_PADDING }: SizeOptions): { width: number; height: number } {
  const bounds = fitContent && page ? contentBounds(flatten(page)) : undefined;
  if (!bounds) return { width, height };
  const pad = Math.max(0, padding);
  return {
    width: Math.max(width, Math.ceil(bounds.x + bounds.w + pad)),
    height: Math.max(height, Math.ceil(bounds.y + bounds.h + pad)),
  };
}
