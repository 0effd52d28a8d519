// Wireframe imports: a page's front matter may name files (relative to the
// page's folder in the docs tree) whose component definitions its wireframe
// blocks use. One resolver per open project keeps the files it has read.
import { invoke } from '../platform/bridge';
import { readWireframeMeta } from '../vimora/meta';
import { folderOf, normaliseSegments } from './links';

export interface ImportsResult {
  /** Every imported file as a `vimora` fence, joined by blank lines; "" when none. */
  importsSource: string;
  /** Docs-relative paths that were read. */
  importedPaths: string[];
  warnings: string[];
}

export interface ImportsResolver {
  /** Docs-relative path → text. Emptied when the docs change on disk. */
  readonly cache: Map<string, string>;
  resolveForDoc(input: { docRelPath: string; source: string }): Promise<ImportsResult>;
}

export type ReadDoc = (relPath: string) => Promise<string>;

const GLOB = /[*?[{]/;

/** A wireframe text wrapped as a plain fence, as the parser takes imports. */
export const asFence = (text: string) => '```vimora\n' + text + '\n```';

const normalise = (path: string) => '/' + normaliseSegments(path.split('/')).join('/');

function importsOf(source: string): string[] {
  const list = readWireframeMeta(source).meta.vimora?.import;
  if (typeof list === 'string') return [list];
  return Array.isArray(list) ? list.filter((item): item is string => typeof item === 'string') : [];
}

export function createImportsResolver(
  projectRoot: string,
  read: ReadDoc = (relPath) => invoke('read_doc', { projectRoot, relPath }),
): ImportsResolver {
  const cache = new Map<string, string>();
  // The docs tree is laid over the project root, so a path that climbs out
  // of the tree lands outside the root and is refused.
  const root = normalise(projectRoot);

  /** Where an import points; `path` (docs-relative) is null when it is refused. */
  function locate(target: string, folder: string): { absolute: string; path: string | null } {
    const wanted = target.replace(/\\/g, '/');
    const absolute = normalise(wanted.startsWith('/') ? wanted : `${root}/${folder}/${wanted}`);
    const inside = absolute.startsWith(`${root}/`) && absolute.length > root.length + 1;
    return { absolute, path: inside ? absolute.slice(root.length + 1) : null };
  }

  async function cachedRead(path: string): Promise<string> {
    let text = cache.get(path);
    if (text === undefined) {
      text = await read(path);
      cache.set(path, text);
    }
    return text;
  }

  return {
    cache,
    async resolveForDoc({ docRelPath, source }) {
      const folder = folderOf(docRelPath);
      const fences: string[] = [];
      const importedPaths: string[] = [];
      const warnings: string[] = [];
      for (const target of importsOf(source)) {
        if (GLOB.test(target)) {
          warnings.push(`Skipping glob "${target}" in vimora.import — v1 supports relative paths only.`);
          continue;
        }
        const { absolute, path } = locate(target, folder);
        try {
          if (path === null)
            throw new Error(`vimoraImports: refusing to read "${absolute}" outside project root "${projectRoot}"`);
          fences.push(asFence((await cachedRead(path)).replace(/[\r\n]+$/, '')));
          importedPaths.push(path);
        } catch (e) {
          warnings.push(`Failed to read vimora.import "${target}" (${absolute}): ${e instanceof Error ? e.message : String(e)}`);
        }
      }
      return { importsSource: fences.join('\n\n'), importedPaths, warnings };
    },
  };
}

/**
 * What a wireframe block gets as imports: the page's imported files, then
 * every other wireframe block of the page (an identical block excluded), so
 * components defined anywhere on the page work in each block. Undefined when
 * there is nothing.
 */
export function wireframeImports(importsSource: string, pageBody: string, code: string): string | undefined {
  const others = [...pageBody.matchAll(/(?:^|\n)```vimora(?::[^\n`]*)?\n([\s\S]*?)\n```/g)]
    .map((m) => m[1]!)
    .filter((text) => text !== code)
    .map(asFence);
  const parts = [importsSource, ...others].filter((part) => part !== '');
  return parts.length > 0 ? parts.join('\n\n') : undefined;
}
