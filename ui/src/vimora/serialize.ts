// Document to text. Whatever the parser accepted comes back the same when
// this text is parsed again: ids are written wherever the parser would not
// assign them by itself, and arrows stay at the positions that give them theirs.
import { FLEX_ITEM_KEYS } from './attributes';
import { dictGet } from './dict';
import { numberText, readsAsNumber } from './lexer';
import type {
  Arrow, AttrValue, ComponentDefinition, ComponentInstance, FlexContainer, FlexItemFields, PrimitiveElement,
  VimoraDocument, VimoraItem, VimoraPage,
} from './model';
import { isArrow } from './model';
import { IDENTIFIER, IDENTIFIER_TEXT, defaultAlign } from './vocabulary';

export interface SerializeOptions {
  /** "markdown" (default): `vimora` fences; "plain": bare text with `---` page lines. */
  format?: 'markdown' | 'plain';
}

const ESCAPED: Readonly<Record<string, string>> = { '\\': '\\\\', '"': '\\"', '\n': '\\n', '\t': '\\t' };
const quote = (text: string) => `"${text.replace(/[\\"\n\t]/g, (c) => ESCAPED[c]!)}"`;

/** Text that reads back as one unquoted token with this value. */
function word(value: string, what: string): string {
  if (value === '' || /^[\s"]/.test(value)) throw new Error(`Cannot serialize ${what} "${value}": it cannot be written as a word`);
  if (/^[^\s"]+$/.test(value) && value !== ':') return value;
  return value[0] + quote(value.slice(1));
}

const valueText = (value: AttrValue): string =>
  typeof value === 'number' ? numberText(value) : /[\s"\\]/.test(value) ? quote(value) : value;

const sizeText = (value: number | 'auto') => (value === 'auto' ? 'auto' : numberText(value));

// Keys the parser takes out of the attributes into fields.
const FLEX_KEYS = FLEX_ITEM_KEYS.map(([key]) => key);
const CONTAINER_KEYS = ['direction', 'gap', 'padding', 'justify', 'align', 'wrap'] as const;
const RESERVED = {
  element: new Set<string>([...FLEX_KEYS, ...CONTAINER_KEYS, 'id']),
  instance: new Set<string>([...FLEX_KEYS, 'id']),
};

/** Whether `key=…` written on an element (or an instance) reads back as that attribute (or parameter). */
export const canWriteKey = (key: string, owner: keyof typeof RESERVED): boolean =>
  !RESERVED[owner].has(key) && key !== '' && !/^[\s"]/.test(key) && !key.includes('=');

function attribute(key: string, value: AttrValue, id: string, owner: keyof typeof RESERVED): string {
  if (!canWriteKey(key, owner)) throw new Error(`Cannot serialize attribute "${key}" of "${id}": the key is reserved or not a word`);
  return `${word(key, 'attribute')}=${valueText(value)}`;
}

function flexItemAttributes(item: FlexItemFields, skip?: FlexItemFields): string[] {
  const out: string[] = [];
  for (const [key, field] of FLEX_ITEM_KEYS) {
    const value = item[field];
    if (value !== undefined && value !== skip?.[field]) out.push(`${key}=${valueText(value)}`);
  }
  return out;
}

const AUTOMATIC_LETTER = { element: 'e', 'flex container': 'f', 'component instance': 'c' } as const;

/** Writes one page body or component body, counting statements as the parser will. */
class BodyWriter {
  readonly lines: string[] = [];
  private counter = 0;
  private pending = 0;

  constructor(
    private readonly page: number,
    private readonly arrows: readonly Arrow[],
    private readonly definitions: ReadonlyMap<string, ComponentDefinition>,
  ) {}

  private line(depth: number, text: string): void {
    this.lines.push('  '.repeat(depth) + text);
  }

  private arrow(depth: number, arrow: Arrow): void {
    this.counter++;
    const label = arrow.label !== undefined ? ` ${quote(arrow.label)}` : '';
    this.line(depth, `arrow ${word(arrow.from, 'arrow end')} ${word(arrow.to, 'arrow end')}${label}`);
  }

  /** Counts the next item statement; returns how its id must be written. */
  private statement(depth: number, id: string, what: keyof typeof AUTOMATIC_LETTER): { suffix: string; attrs: string[] } {
    // An arrow whose id this position gives is written here, so it keeps that id.
    while (this.pending < this.arrows.length && this.arrows[this.pending]!.id === `p${this.page}a${this.counter + 1}`)
      this.arrow(depth, this.arrows[this.pending++]!);
    this.counter++;
    if (id === `p${this.page}${AUTOMATIC_LETTER[what]}${this.counter}`) return { suffix: '', attrs: [] };
    if (IDENTIFIER.test(id)) return { suffix: `#${id}`, attrs: [] };
    if (!readsAsNumber(id)) return { suffix: '', attrs: [`id=${valueText(id)}`] };
    throw new Error(`Cannot serialize ${what} with id "${id}": ids must match ${IDENTIFIER_TEXT}`);
  }

  items(items: readonly VimoraItem[], depth: number): void {
    for (const item of items) {
      if (item.kind === 'slot') this.line(depth, item.name !== undefined ? `slot ${item.name}` : 'slot');
      else if (item.kind === 'flex-container') this.flex(item, depth);
      else if (item.kind === 'component-instance') this.instance(item, depth);
      else this.primitive(item, depth);
    }
  }

  /** Writes the arrows no item position placed, at `depth`. */
  finish(depth: number): string[] {
    for (; this.pending < this.arrows.length; this.pending++) this.arrow(depth, this.arrows[this.pending]!);
    return this.lines;
  }

  private primitive(item: PrimitiveElement, depth: number): void {
    const id = this.statement(depth, item.id, 'element');
    const parts = [`element ${item.type}${id.suffix}`, ...[item.x, item.y, item.w, item.h].map(numberText), quote(item.label)];
    if (item.note) parts.push(quote(item.note));
    parts.push(...id.attrs);
    for (const key of CONTAINER_KEYS) if (item[key] !== undefined) parts.push(`${key}=${valueText(item[key])}`);
    parts.push(...flexItemAttributes(item));
    for (const key of Object.keys(item.attrs)) parts.push(attribute(key, item.attrs[key]!, item.id, 'element'));
    this.block(depth, parts, item.children && (() => this.items(item.children!, depth + 1)));
  }

  private flex(item: FlexContainer, depth: number): void {
    const id = this.statement(depth, item.id, 'flex container');
    const parts = [`${item.direction}${id.suffix}`, numberText(item.x), numberText(item.y), sizeText(item.w), sizeText(item.h), ...id.attrs];
    if (item.gap !== 0) parts.push(`gap=${numberText(item.gap)}`);
    if (item.padding !== 0) parts.push(`padding=${numberText(item.padding)}`);
    if (item.align !== defaultAlign(item.direction)) parts.push(`align=${item.align}`);
    if (item.justify !== 'start') parts.push(`justify=${item.justify}`);
    if (item.wrap !== 'nowrap') parts.push(`wrap=${item.wrap}`);
    parts.push(...flexItemAttributes(item));
    this.line(depth, parts.join(' '));
    this.items(item.children, depth + 1);
    this.line(depth, 'end');
  }

  private instance(item: ComponentInstance, depth: number): void {
    const id = this.statement(depth, item.id, 'component instance');
    const defaults = this.definitions.get(item.componentName)?.defaults ?? {};
    const dimension = (value: number | 'auto', fallback: number | 'auto' | undefined) =>
      value === 'auto' || value === fallback ? 'auto' : numberText(value);
    const parts = [
      `element ${item.componentName}${id.suffix}`, numberText(item.x), numberText(item.y),
      dimension(item.w, defaults.w), dimension(item.h, defaults.h), '""', ...id.attrs, ...flexItemAttributes(item, defaults),
    ];
    for (const key of Object.keys(item.params)) parts.push(attribute(key, item.params[key]!, item.id, 'instance'));
    const slots = item.slots;
    this.block(depth, parts, slots && (() => {
      this.items(dictGet(slots, '') ?? [], depth + 1);
      for (const name of Object.keys(slots)) {
        if (name === '') continue;
        if (!IDENTIFIER.test(name)) throw new Error(`Cannot serialize slot "${name}": slot names must match ${IDENTIFIER_TEXT}`);
        this.line(depth + 1, `slot ${name}`);
        this.items(slots[name]!, depth + 2);
        this.line(depth + 1, 'end');
      }
    }));
  }

  /** A statement line, with its children block when it has one. */
  private block(depth: number, parts: string[], children: (() => void) | undefined): void {
    this.line(depth, parts.join(' ') + (children ? ' :' : ''));
    if (!children) return;
    children();
    this.line(depth, 'end');
  }
}

function definitionText(definition: ComponentDefinition, definitions: ReadonlyMap<string, ComponentDefinition>): string {
  const { name, params, shell, defaults } = definition;
  if (!IDENTIFIER.test(name)) throw new Error(`Cannot serialize component "${name}": names must match ${IDENTIFIER_TEXT}`);
  const parts = [`component ${name}${params.length > 0 ? `(${params.join(', ')})` : ''}`];
  if (shell) {
    parts.push(`direction=${shell.direction}`);
    if (shell.padding !== 0) parts.push(`padding=${numberText(shell.padding)}`);
    if (shell.gap !== 0) parts.push(`gap=${numberText(shell.gap)}`);
    if (shell.align !== defaultAlign(shell.direction)) parts.push(`align=${shell.align}`);
    if (shell.justify !== 'start') parts.push(`justify=${shell.justify}`);
    if (shell.wrap !== 'nowrap') parts.push(`wrap=${shell.wrap}`);
  }
  if (defaults?.w !== undefined) parts.push(`w=${sizeText(defaults.w)}`);
  if (defaults?.h !== undefined) parts.push(`h=${sizeText(defaults.h)}`);
  if (defaults) parts.push(...flexItemAttributes(defaults));
  const writer = new BodyWriter(0, definition.body.filter(isArrow), definitions);
  writer.items(definition.body.filter((e): e is VimoraItem => !isArrow(e)), 1);
  return [parts.join(' '), ...writer.finish(1), 'end'].join('\n');
}

// A page with nothing on it still needs a line, or it would not come back.
const EMPTY_PAGE = '# (empty page)';

function pageBody(page: VimoraPage, index: number, definitions: ReadonlyMap<string, ComponentDefinition>): string {
  const writer = new BodyWriter(index, page.arrows, definitions);
  writer.items(page.elements, 0);
  const lines = writer.finish(0);
  return lines.length > 0 ? lines.join('\n') : EMPTY_PAGE;
}

function pageName(page: VimoraPage): string {
  const { name } = page;
  if (name === '' || name !== name.trim() || name.includes('\n'))
    throw new Error(`Cannot serialize page name "${name}": page names are one line without surrounding spaces`);
  return name;
}

/** The document as text: its component definitions first, then every page. */
export function serializeDocument(document: VimoraDocument, options: SerializeOptions = {}): string {
  const markdown = (options.format ?? 'markdown') === 'markdown';
  const definitions = new Map(document.components.map((d) => [d.name, d]));
  const sections: string[] = [];
  if (document.components.length > 0) {
    const text = document.components.map((d) => definitionText(d, definitions)).join('\n\n');
    sections.push(markdown ? '```vimora\n' + text + '\n```' : text);
  }
  document.pages.forEach((page, index) => {
    const body = pageBody(page, index, definitions);
    sections.push(markdown ? '```vimora:' + pageName(page) + '\n' + body + '\n```' : `--- ${pageName(page)}\n${body}`);
  });
  return sections.join('\n\n');
}
