// How a wireframe block's code and name become the visual editor's text and
// back. The editor writes each page, and its component definitions, as
// fences of their own; a block holds one fence body, so several fences are
// kept in the block as the plain form: definitions, then `--- Name` pages.

export interface BlockText {
  code: string;
  name: string | null;
}

const FENCE = /```vimora(?::([^\n`]*))?\n([\s\S]*?)\n```/g;
const SEPARATOR = /^---/m;

/** The editor's text for a block: a fence carrying the name, or the code itself when it already has pages. */
export const editorText = ({ code, name }: BlockText): string =>
  SEPARATOR.test(code) ? code : '```vimora' + (name ? `:${name}` : '') + '\n' + code + '\n```';

/** The block for the editor's text. */
export function blockFromEditor(text: string): BlockText {
  const fences = [...text.trim().matchAll(FENCE)].map(([, name, body]) => ({ name: name?.trim() || null, body: body! }));
  if (fences.length === 0) return { code: text, name: null };
  if (fences.length === 1) return { code: fences[0]!.body, name: fences[0]!.name };
  const code = fences.map(({ name, body }) => (name === null ? body : `--- ${name}\n${body}`)).join('\n\n');
  return { code, name: null };
}
