// What the view and editor elements share: reading their attributes and
// their `src` text.

/** A number attribute; absent, empty or not a number gives the default. */
export const numberAttribute = (value: string | null, fallback: number): number => {
  const n = value === null || value.trim() === '' ? NaN : Number(value);
  return Number.isFinite(n) ? n : fallback;
};

/** Only the application's own files: a wireframe never makes the window reach another host. */
export async function fetchSameOrigin(src: string): Promise<string> {
  try {
    const url = new URL(src, document.baseURI);
    if (url.origin !== window.location.origin) return '';
    const response = await fetch(url);
    return response.ok ? await response.text() : '';
  } catch {
    return '';
  }
}
