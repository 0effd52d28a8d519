// Where a link or an image of a page points: another page or file of the docs
// tree (relative to the page's folder, or to the docs root with a leading "/"),
// an address for the system's opener, or an anchor on the page itself.
import { assetUrl } from '../platform/bridge';

const SCHEME = /^[a-z][a-z0-9+.-]*:/i;

export const hasScheme = (url: string) => SCHEME.test(url);

export type LinkTarget =
  | { kind: 'none' }
  | { kind: 'anchor'; href: string }
  | { kind: 'external'; href: string }
  /** `path` is relative to the docs root; `fragment` is null without a "#". */
  | { kind: 'tree'; path: string; fragment: string | null };

/** The folder of a page path, "" at the docs root. */
export function folderOf(relPath: string): string {
  const slash = relPath.lastIndexOf('/');
  return slash < 0 ? '' : relPath.slice(0, slash);
}

/** Percent-decoded, or as written when it is not valid percent-encoding. */
export function decode(segment: string): string {
  try {
    return decodeURIComponent(segment);
  } catch {
    return segment;
  }
}

/** Empty and "." segments dropped, ".." taking the previous one away; never above the start. */
export function normaliseSegments(segments: string[]): string[] {
  const out: string[] = [];
  for (const segment of segments) {
    if (segment === '' || segment === '.') continue;
    if (segment === '..') out.pop();
    else out.push(segment);
  }
  return out;
}

/**
 * Resolves `path` against the page's folder, or the docs root when it starts
 * with "/". Segments are percent-decoded: Markdown links carry encoded names
 * (spaces, accented letters).
 */
export function resolveTreePath(pageRelPath: string, path: string): string {
  const start = path.startsWith('/') ? [] : folderOf(pageRelPath).split('/');
  return normaliseSegments([...start, ...path.split('/')].map(decode)).join('/');
}

/**
 * How a page writes a link to `target` (relative to the docs root) so that
 * `resolveTreePath` brings it back: relative to the page's folder, each segment
 * percent-encoded.
 */
export function treePathFrom(pageRelPath: string, target: string): string {
  const from = folderOf(pageRelPath).split('/').filter(Boolean);
  const to = target.split('/').filter(Boolean);
  let common = 0;
  while (common < from.length && common < to.length - 1 && from[common] === to[common]) common++;
  const up = from.slice(common).map(() => '..');
  return [...up, ...to.slice(common).map(encodeURIComponent)].join('/');
}

export function classifyLink(href: string | undefined, pageRelPath: string): LinkTarget {
  if (!href) return { kind: 'none' };
  if (href.startsWith('#')) return { kind: 'anchor', href };
  if (hasScheme(href)) return { kind: 'external', href };
  const hash = href.indexOf('#');
  const path = hash < 0 ? href : href.slice(0, hash);
  // Whatever follows a second "#" is not part of the fragment.
  const fragment = hash < 0 ? null : decode(href.slice(hash + 1).split('#')[0]!);
  return { kind: 'tree', path: resolveTreePath(pageRelPath, path), fragment };
}

export const isPagePath = (path: string) => /\.md$/i.test(path);

/**
 * The absolute path of a file of the docs tree. A Windows-style root (with
 * "\" and no "/") gets "\" throughout.
 */
export function docsFilePath(projectRoot: string, docPath: string): string {
  const joined = `${projectRoot.replace(/[\\/]+$/, '')}/.project/docs/${docPath}`;
  return projectRoot.includes('\\') && !projectRoot.includes('/') ? joined.replace(/\//g, '\\') : joined;
}

/** URL under which the web view loads a file of the docs tree. */
export const docsFileUrl = (projectRoot: string, docPath: string) => assetUrl(docsFilePath(projectRoot, docPath));

/** What an image's `src` becomes: addresses with a scheme stay, paths load from the docs tree. */
export function imageSrc(src: string | undefined, projectRoot: string, pageRelPath: string): string | undefined {
  if (!src) return undefined;
  if (hasScheme(src)) return src;
  const hash = src.indexOf('#');
  return docsFileUrl(projectRoot, resolveTreePath(pageRelPath, hash < 0 ? src : src.slice(0, hash)));
}
