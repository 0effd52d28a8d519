// A long page is parsed and shown a part at a time, so its beginning is on the
// screen long before the Markdown parser has read the whole text.

const FIRST_CHUNK = 8 * 1024;
const CHUNK = 32 * 1024;
const FENCE = /^ {0,3}(`{3,}|~{3,})/;
const HEADING = /^#{1,6}(?:[ \t]|$)/;
// Single-line link reference definitions ("[name]: url"), which may sit anywhere in a page.
const DEFINITION = /^ {0,3}\[(?!\^)[^\]]+\]:[ \t]*\S/;

/**
 * Splits a page body at top-level ATX headings outside fenced code, into parts
 * of about FIRST_CHUNK (the first) and CHUNK bytes; a short body stays whole.
 * Link reference definitions are repeated after every part, so a link finds
 * its target wherever the definition is written.
 */
export function splitForRendering(body: string): string[] {
  if (body.length <= FIRST_CHUNK + CHUNK) return [body];
  const lines = body.split('\n');
  const chunks: string[] = [];
  const definitions: string[] = [];
  let current: string[] = [];
  let size = 0;
  let fence: string | null = null;
  for (const line of lines) {
    const opening = FENCE.exec(line)?.[1];
    if (fence === null && opening) fence = opening;
    else if (fence !== null && opening && opening[0] === fence[0] && opening.length >= fence.length && line.trim() === opening) fence = null;
    else if (fence === null) {
      const limit = chunks.length === 0 ? FIRST_CHUNK : CHUNK;
      if (HEADING.test(line) && size >= limit) {
        chunks.push(current.join('\n'));
        current = [];
        size = 0;
      }
      if (DEFINITION.test(line)) definitions.push(line);
    }
    current.push(line);
    size += line.length + 1;
  }
  chunks.push(current.join('\n'));
  if (definitions.length === 0 || chunks.length === 1) return chunks;
  const tail = `\n\n${definitions.join('\n')}\n`;
  return chunks.map((chunk) => chunk + tail);
}
