// Image and link paths between the page text, the editor (asset URLs) and the
// stored asset paths: the read view's link rule (read-view/links.ts) decides
// what a path means; this file only adds the inverse direction.
import { assetUrl } from '../../platform/bridge';
import { decode, docsFilePath, hasScheme, imageSrc, normaliseSegments } from '../../read-view/links';

/** What the image rule leaves alone: empty, a scheme (also blob:, data:), "//". */
export const keepsImageSrc = (src: string) => src === '' || hasScheme(src) || src.startsWith('//');

/** The asset URL an image written as `src` in the page `relPath` is shown from, or null when the rule leaves it. */
export function editorImageSrc(src: string, projectRoot: string, relPath: string): string | null {
  if (keepsImageSrc(src)) return null;
  return imageSrc(src, projectRoot, relPath) ?? null;
}

// The shell's own form (platform/bridge.ts) and the two other forms pages may hold.
const ASSET_PREFIXES = [assetUrl(''), 'asset://localhost', 'http://asset.localhost', 'https://asset.localhost'];

/** The absolute file path an asset URL (any recognised form) points at, or null for any other URL. */
export function assetUrlPath(url: string): string | null {
  for (const prefix of ASSET_PREFIXES) {
    if (!url.startsWith(prefix)) continue;
    const rest = url.slice(prefix.length).replace(/[?#].*$/, '');
    if (!rest.startsWith('/')) continue;
    // The shell's form encodes each segment; the "asset://localhost" form encodes the whole path, slashes included.
    const path = decode(rest.slice(1));
    return path.startsWith('/') ? path : '/' + path;
  }
  return null;
}

/** The docs-root path of an asset URL's file, or null when it is not an asset URL inside the docs root. */
export function assetUrlDocPath(url: string, projectRoot: string): string | null {
  const file = assetUrlPath(url);
  if (file === null) return null;
  const root = docsFilePath(projectRoot, '').replace(/\\/g, '/');
  const path = file.replace(/\\/g, '/');
  if (!path.startsWith(root)) return null;
  const inside = normaliseSegments(path.slice(root.length).split('/'));
  return inside.length ? inside.join('/') : null;
}
