// The words of the wireframe language shared by the parser, the writer and
// the linter: statement keywords, the value lists of layout attributes and
// the name patterns.

export const STATEMENT_KEYWORDS = ['element', 'text', 'arrow', 'row', 'col', 'end', 'component', 'slot'] as const;
export type StatementKeyword = (typeof STATEMENT_KEYWORDS)[number];

const KEYWORD_SET: ReadonlySet<string> = new Set(STATEMENT_KEYWORDS);
export const isStatementKeyword = (word: string): word is StatementKeyword => KEYWORD_SET.has(word);

export const DIRECTIONS = ['row', 'col'] as const;
export const JUSTIFY_VALUES = ['start', 'middle', 'end', 'between', 'around', 'evenly'] as const;
export const ALIGN_VALUES = ['start', 'middle', 'end', 'stretch'] as const;
export const ALIGN_SELF_VALUES = ['auto', 'start', 'middle', 'end', 'stretch'] as const;
export const WRAP_VALUES = ['nowrap', 'wrap', 'wrap-reverse'] as const;

export type Direction = (typeof DIRECTIONS)[number];
export type Justify = (typeof JUSTIFY_VALUES)[number];
export type Align = (typeof ALIGN_VALUES)[number];
export type AlignSelf = (typeof ALIGN_SELF_VALUES)[number];
export type Wrap = (typeof WRAP_VALUES)[number];

/** Named ids, component names and slot names. */
export const IDENTIFIER = /^[A-Za-z][A-Za-z0-9_-]*$/;
/** How messages spell the identifier pattern. */
export const IDENTIFIER_TEXT = '[A-Za-z][A-Za-z0-9_-]*';
/** Component parameter names. */
export const PARAM_NAME = /^[A-Za-z_][A-Za-z0-9_]*$/;

/** The cross-axis alignment a container gets when it names none. */
export const defaultAlign = (direction: Direction): Align => (direction === 'row' ? 'middle' : 'start');
