// Which renderer a fenced block goes to, read from its code element's classes.

/** Fence languages drawn as diagrams or wireframes instead of shown as code. */
export const SPECIAL_FENCES = ['mermaid', 'bpmn', 'vimora'];

export type Fence = { kind: 'mermaid' } | { kind: 'bpmn' } | { kind: 'vimora'; page: string | null };

/** The language a code element's classes name ("language-x" or "lang-x"), if any. */
export function languageOf(className: string | undefined): string | null {
  for (const token of (className ?? '').split(/\s+/)) {
    const m = /^(?:language|lang)-(.+)$/.exec(token);
    if (m) return m[1]!;
  }
  return null;
}

/**
 * The special block a code element stands for, or null for ordinary code.
 * `meta` is the rest of the info string after the language: a wireframe
 * page name may hold spaces ("vimora:Sign in").
 */
export function fenceOf(className: string | undefined, meta?: string | null): Fence | null {
  const language = languageOf(className);
  if (language === 'mermaid') return { kind: 'mermaid' };
  if (language === 'bpmn') return { kind: 'bpmn' };
  if (language === 'vimora') return { kind: 'vimora', page: null };
  if (language?.startsWith('vimora:')) {
    const page = `${language.slice('vimora:'.length)}${meta ? ` ${meta}` : ''}`.trim();
    return { kind: 'vimora', page: page || null };
  }
  return null;
}
