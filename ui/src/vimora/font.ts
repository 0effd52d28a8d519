// The handwriting face, added to the document from the files shipped with the
// UI. A canvas draws with whatever face is there at that moment and never
// redraws by itself, so drawing waits for this.
import latin from '@fontsource/patrick-hand/files/patrick-hand-latin-400-normal.woff2';
import latinExt from '@fontsource/patrick-hand/files/patrick-hand-latin-ext-400-normal.woff2';

import ranges from '@fontsource/patrick-hand/unicode.json';

const FACES = [
  { url: latin, unicodeRange: ranges.latin },
  { url: latinExt, unicodeRange: ranges['latin-ext'] },
];

let loading: Promise<void> | undefined;

/** Loads the face once; a face that fails to load leaves the fallback fonts of the stack. */
export function loadHandwriting(): Promise<void> {
  // Engines without font loading (test DOMs) draw with the stack's fallbacks.
  if (typeof FontFace === 'undefined') return Promise.resolve();
  loading ??= Promise.all(
    FACES.map(async ({ url, unicodeRange }) => {
      const face = new FontFace('Patrick Hand', `url(${url}) format("woff2")`, { unicodeRange });
      document.fonts.add(face);
      await face.load();
    }),
  ).then(
    () => undefined,
    (error: unknown) => console.warn('[vimora] the handwriting font did not load', error),
  );
  return loading;
}
