// Images pasted or dropped into a page upload in the background. Until the stored
// path is known, the image's temporary object URL stands in the page's draft; when
// the upload ends the draft gets the path, or loses the image if it failed, even
// if the user has left the page or edit mode meanwhile.
import { treePathFrom } from '../read-view/links';

export interface UploadEnd {
  pagePath: string;
  tempUrl: string;
  /** Relative to the docs root; null when the upload failed. */
  storedPath: string | null;
  error?: string;
}

export interface Uploads {
  /** Starts storing `file` for the page; returns the temporary URL to show meanwhile. */
  start(pagePath: string, file: File): string;
  /** Resolves once every upload started for the page has ended. */
  settled(pagePath: string): Promise<void>;
  /** Hears each end before the draft is mended (a live editor mends its own document). */
  subscribe(listener: (end: UploadEnd) => void): () => void;
}

/** `text` with the temporary URL replaced by the stored file's path as the page writes it. */
export function withStoredImage(text: string, pagePath: string, tempUrl: string, storedPath: string): string {
  return text.split(tempUrl).join(treePathFrom(pagePath, storedPath));
}

const escapeRegExp = (s: string) => s.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

/** `text` without the images (and any other mention) of a temporary URL. */
export function withoutImage(text: string, tempUrl: string): string {
  const url = escapeRegExp(tempUrl);
  const image = new RegExp(`!\\[[^\\]]*\\]\\(<?${url}>?(?: +"(?:[^"\\\\]|\\\\.)*")?\\)`, 'g');
  return text.replace(image, '').split(tempUrl).join('');
}

/** Any object URL still in `text`, which must never reach the disk. */
export const OBJECT_URL = /blob:[^\s)"'>]+/;

export function createUploads(deps: {
  store: (file: File) => Promise<string>;
  /** Called after the listeners: mend the page's draft. */
  ended: (end: UploadEnd) => void;
  makeUrl?: (file: File) => string;
  revokeUrl?: (url: string) => void;
}): Uploads {
  const makeUrl = deps.makeUrl ?? ((file: File) => URL.createObjectURL(file));
  const revokeUrl = deps.revokeUrl ?? ((url: string) => URL.revokeObjectURL(url));
  const pending = new Map<string, Set<Promise<void>>>();
  const listeners = new Set<(end: UploadEnd) => void>();

  const finish = (end: UploadEnd) => {
    for (const listener of [...listeners]) listener(end);
    deps.ended(end);
  };

  return {
    start(pagePath, file) {
      const tempUrl = makeUrl(file);
      const forPage = pending.get(pagePath) ?? new Set();
      pending.set(pagePath, forPage);
      const job: Promise<void> = deps.store(file).then(
        (storedPath) => finish({ pagePath, tempUrl, storedPath }),
        (e: unknown) => finish({ pagePath, tempUrl, storedPath: null, error: String(e) }),
      );
      const done = job.finally(() => {
        forPage.delete(done);
        if (forPage.size === 0) pending.delete(pagePath);
        // The stored file shows from now on; a failed one is gone from the page.
        revokeUrl(tempUrl);
      });
      forPage.add(done);
      return tempUrl;
    },
    async settled(pagePath) {
      await Promise.all([...(pending.get(pagePath) ?? [])]);
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
  };
}
