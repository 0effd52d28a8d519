// A page's text split into its verbatim head (byte-order mark, front matter
// block and the newline after it) and its Markdown body, so that a new body
// joined to the old head leaves every byte of the head as it was.
import { locateFrontMatter } from '../../read-view/frontMatter';

export interface PageParts {
  /** Byte-order mark + front matter block + the one newline after "---", exactly as in the file ("" when none). */
  head: string;
  /** Everything after the head. */
  body: string;
}

export function splitPage(text: string): PageParts {
  const span = locateFrontMatter(text);
  const at = span ? span.bodyStart : text.startsWith('\uFEFF') ? 1 : 0;
  return { head: text.slice(0, at), body: text.slice(at) };
}

/** The inverse of `splitPage`: `joinPage(splitPage(t).head, splitPage(t).body) === t`. */
export const joinPage = (head: string, body: string) => head + body;
