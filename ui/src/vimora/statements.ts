// The statement parser: one page body or component body, line by line, into
// items and arrows.
import {
  coordinate, rejectRest, readAttributes, size, sizeValue, takeContainer, takeFlexItem, takeId,
  type AttrEntry, type Fail,
} from './attributes';
import { isElementType } from './catalogue';
import { dictSet, emptyDict } from './dict';
import { VimoraParseError } from './errors';
import type { ComponentTable } from './expand';
import { keywordOf, tokenize, type Token } from './lexer';
import { MAX_NESTING, NESTING_MESSAGE } from './limits';
import type { Arrow, AttrValue, ComponentInstance, Dict, FlexContainer, PrimitiveElement, VimoraItem } from './model';
import { IDENTIFIER, IDENTIFIER_TEXT, defaultAlign } from './vocabulary';

export interface StatementContext {
  /** The page index in automatic ids (0 in component bodies). */
  page: number;
  components: ComponentTable;
  /** Whether `slot` markers are allowed (component bodies). */
  componentBody: boolean;
  /** Fills in an instance's expansion once its slots are known; absent while bodies compile. */
  expand?: (instance: ComponentInstance) => VimoraItem[];
}

type Frame =
  | { kind: 'flex'; line: number; item: FlexContainer }
  | { kind: 'children'; line: number; item: PrimitiveElement; items: VimoraItem[] }
  | { kind: 'instance'; line: number; item: ComponentInstance; items: VimoraItem[]; named: Map<string, VimoraItem[]> }
  | { kind: 'slot'; line: number; name: string; items: VimoraItem[]; call: InstanceFrame };
type InstanceFrame = Extract<Frame, { kind: 'instance' }>;

const MARKER_PLACES: Record<Exclude<Frame['kind'], 'instance'>, string> = {
  slot: 'in slot-fill blocks',
  children: "inside an element's children block",
  flex: "inside a 'row' or 'col'",
};

function unclosedMessage(frame: Frame): string {
  const where = `(started on line ${frame.line}); expected 'end'`;
  switch (frame.kind) {
    case 'flex':
      return `Unclosed '${frame.item.direction}' ${where}`;
    case 'instance':
      return `Unclosed composite call ${where}`;
    case 'children':
      return `Unclosed 'element ${frame.item.type}' block ${where}`;
    case 'slot':
      return `Unclosed 'slot ${frame.name}' ${where}`;
  }
}

/** Splits `NAME#id`; the id part must be an identifier. */
function namedId(token: Token, fail: Fail): { name: string; id?: string } {
  const hash = token.value.indexOf('#');
  if (hash < 0) return { name: token.value };
  const id = token.value.slice(hash + 1);
  if (!IDENTIFIER.test(id)) fail(`Named id "${id}" must match ${IDENTIFIER_TEXT}`);
  return { name: token.value.slice(0, hash), id };
}

function attrsDict(attrs: Map<string, AttrEntry>): Dict<AttrValue> {
  const dict = emptyDict<AttrValue>();
  for (const [key, entry] of attrs) dictSet(dict, key, entry.value);
  return dict;
}

export function parseStatements(body: string, ctx: StatementContext): { items: VimoraItem[]; arrows: Arrow[] } {
  const items: VimoraItem[] = [];
  const arrows: Arrow[] = [];
  const frames: Frame[] = [];
  let counter = 0;
  let lineNo = 0;
  let source = '';
  const fail: Fail = (message) => {
    throw new VimoraParseError(message, lineNo, source);
  };
  const autoId = (letter: string) => `p${ctx.page}${letter}${counter}`;

  function add(item: VimoraItem): void {
    const frame = frames[frames.length - 1];
    if (!frame) items.push(item);
    else if (frame.kind === 'flex') frame.item.children.push(item);
    else frame.items.push(item);
  }

  function open(frame: Frame): void {
    if (frames.length >= MAX_NESTING) fail(NESTING_MESSAGE);
    frames.push(frame);
  }

  function element(tokens: Token[], opensBlock: boolean): void {
    const args = tokens.length - 1;
    if (args < 6) fail(`'element' requires: TYPE X Y W H "label" (got ${args} args)`);
    const { name: type, id: named } = namedId(tokens[1]!, fail);
    const definition = ctx.components.get(type);
    if (!definition && !isElementType(type)) fail(`Unknown element type "${type}"`);
    if (!tokens[6]!.quoted)
      fail(definition ? 'Composite reference label slot must be present (use "")' : "'element' label must be a quoted string");
    const note = tokens[7]?.quoted ? tokens[7].value : undefined;
    const attrs = readAttributes(tokens.slice(note === undefined ? 7 : 8), fail);
    const id = takeId(attrs, named, fail);
    const x = coordinate(tokens[2]!, 'x', fail);
    const y = coordinate(tokens[3]!, 'y', fail);
    const w = size(tokens[4]!, 'w', fail);
    const h = size(tokens[5]!, 'h', fail);
    const flex = takeFlexItem(attrs, fail);

    if (definition) {
      const defaults = definition.defaults ?? {};
      const instance: ComponentInstance = {
        kind: 'component-instance',
        id: id ?? autoId('c'),
        componentName: type,
        x,
        y,
        w: w === 'auto' || w === 0 ? (defaults.w ?? 'auto') : w,
        h: h === 'auto' || h === 0 ? (defaults.h ?? 'auto') : h,
        params: emptyDict(),
        expanded: [],
      };
      for (const [key, entry] of attrs) dictSet(instance.params, key, String(entry.value));
      for (const [key, value] of Object.entries({ ...defaults, ...flex })) {
        if (key !== 'w' && key !== 'h' && value !== undefined) Object.assign(instance, { [key]: value });
      }
      if (opensBlock) open({ kind: 'instance', line: lineNo, item: instance, items: [], named: new Map() });
      else finishInstance(instance);
      return;
    }

    const container = takeContainer(attrs, type, fail);
    const primitive: PrimitiveElement = {
      id: id ?? autoId('e'),
      type,
      x,
      y,
      w: w === 'auto' ? 0 : w,
      h: h === 'auto' ? 0 : h,
      label: tokens[6]!.value,
      // An empty note is no note, so the writer need not keep one.
      ...(note ? { note } : {}),
      attrs: attrsDict(attrs),
      ...container,
      ...flex,
    };
    if (opensBlock) open({ kind: 'children', line: lineNo, item: primitive, items: [] });
    else add(primitive);
  }

  function finishInstance(instance: ComponentInstance): void {
    if (ctx.expand) instance.expanded = ctx.expand(instance);
    add(instance);
  }

  function text(tokens: Token[], opensBlock: boolean): void {
    if (tokens.length < 4) fail(`'text' requires: X Y "text"`);
    if (!tokens[3]!.quoted) fail("'text' content must be a quoted string");
    if (opensBlock) fail("'text' does not accept a children block");
    const attrs = readAttributes(tokens.slice(4), fail);
    const id = takeId(attrs, undefined, fail);
    const sized = (slot: 'w' | 'h', fallback: number): number => {
      const entry = attrs.get(slot);
      if (typeof entry?.value !== 'number') return fallback;
      attrs.delete(slot);
      return sizeValue(entry, slot, fail);
    };
    const x = coordinate(tokens[1]!, 'x', fail);
    const y = coordinate(tokens[2]!, 'y', fail);
    const w = sized('w', 200);
    const h = sized('h', 24);
    const flex = takeFlexItem(attrs, fail);
    const container = takeContainer(attrs, 'label', fail);
    const primitive: PrimitiveElement = {
      id: id ?? autoId('e'), type: 'label', x, y, w, h, label: tokens[3]!.value, attrs: attrsDict(attrs), ...container, ...flex,
    };
    add(primitive);
  }

  function arrow(tokens: Token[], opensBlock: boolean): void {
    if (tokens.length < 3) fail("'arrow' requires: FROM_ID TO_ID");
    if (tokens[1]!.quoted || tokens[2]!.quoted) fail('arrow IDs must be unquoted identifiers');
    if (opensBlock) fail("'arrow' does not accept a children block");
    const label = tokens[3]?.quoted ? tokens[3].value : undefined;
    arrows.push({ id: autoId('a'), from: tokens[1]!.value, to: tokens[2]!.value, ...(label !== undefined ? { label } : {}) });
  }

  function flex(tokens: Token[], keyword: 'row' | 'col'): void {
    if (tokens.length < 5) fail(`'${keyword}' requires: X Y W H [gap=N align=... justify=... padding=N wrap=... ...]`);
    const named = namedId(tokens[0]!, fail).id;
    const attrs = readAttributes(tokens.slice(5), fail);
    const id = takeId(attrs, named, fail);
    const x = coordinate(tokens[1]!, 'x', fail);
    const y = coordinate(tokens[2]!, 'y', fail);
    const w = size(tokens[3]!, 'w', fail);
    const h = size(tokens[4]!, 'h', fail);
    const itemFields = takeFlexItem(attrs, fail);
    const fields = takeContainer(attrs, keyword, fail, ['gap', 'padding', 'align', 'justify', 'wrap']);
    rejectRest(attrs, keyword, fail);
    const container: FlexContainer = {
      kind: 'flex-container',
      id: id ?? autoId('f'),
      direction: keyword,
      x,
      y,
      w,
      h,
      padding: fields.padding ?? 0,
      gap: fields.gap ?? 0,
      justify: fields.justify ?? 'start',
      align: fields.align ?? defaultAlign(keyword),
      wrap: fields.wrap ?? 'nowrap',
      children: [],
      ...itemFields,
    };
    open({ kind: 'flex', line: lineNo, item: container });
  }

  function slotName(args: Token[]): string | undefined {
    if (args.length > 1) fail("'slot' takes at most one argument (the slot name)");
    const name = args[0];
    if (!name) return undefined;
    if (name.quoted) fail('Slot name must be an unquoted identifier');
    if (!IDENTIFIER.test(name.value)) fail(`Slot name "${name.value}" must match ${IDENTIFIER_TEXT}`);
    return name.value;
  }

  function slot(args: Token[]): void {
    const frame = frames[frames.length - 1];
    if (frame?.kind === 'instance') {
      if (args.length === 0) fail("'slot' at a call site requires a NAME (use 'slot NAME ... end')");
      const name = slotName(args)!;
      if (frame.named.has(name)) fail(`Duplicate 'slot ${name}' at this composite call site`);
      frame.named.set(name, []);
      open({ kind: 'slot', line: lineNo, name, items: [], call: frame });
      return;
    }
    if (!ctx.componentBody) fail("'slot' is only valid inside a component body or inside a composite call's children block");
    const name = slotName(args);
    if (frame) fail(`'slot' markers belong in component bodies, not ${MARKER_PLACES[frame.kind]}`);
    items.push({ kind: 'slot', ...(name !== undefined ? { name } : {}) });
  }

  function end(): void {
    const frame = frames.pop();
    if (!frame) fail("'end' with no matching 'row', 'col', 'component', composite call, or 'slot' block");
    switch (frame.kind) {
      case 'flex':
        add(frame.item);
        return;
      case 'children':
        frame.item.children = frame.items;
        add(frame.item);
        return;
      case 'slot':
        frame.call.named.set(frame.name, frame.items);
        return;
      case 'instance': {
        const slots = emptyDict<VimoraItem[]>();
        if (frame.items.length > 0) dictSet(slots, '', frame.items);
        for (const [name, content] of frame.named) dictSet(slots, name, content);
        if (Object.keys(slots).length > 0) frame.item.slots = slots;
        finishInstance(frame.item);
      }
    }
  }

  const lines = body.split('\n');
  for (let i = 0; i < lines.length; i++) {
    lineNo = i + 1;
    source = lines[i]!;
    const trimmed = source.trim();
    if (trimmed === '' || trimmed.startsWith('#')) continue;
    const tokens = tokenize(trimmed);
    const opensBlock = tokens.length > 1 && tokens[tokens.length - 1]!.raw === ':';
    if (opensBlock) tokens.pop();
    const first = tokens[0]!;
    if (first.quoted) fail(`Expected statement keyword, got "${first.value}"`);
    const keyword = keywordOf(first);
    if (keyword === 'element' || keyword === 'text' || keyword === 'arrow' || keyword === 'row' || keyword === 'col') counter++;
    switch (keyword) {
      case 'element':
        element(tokens, opensBlock);
        break;
      case 'text':
        text(tokens, opensBlock);
        break;
      case 'arrow':
        arrow(tokens, opensBlock);
        break;
      case 'row':
      case 'col':
        flex(tokens, keyword);
        break;
      case 'slot':
        slot(tokens.slice(1));
        break;
      case 'end':
        end();
        break;
      default:
        fail(`Unknown statement keyword "${first.value}"`);
    }
  }
  const unclosed = frames[frames.length - 1];
  if (unclosed) throw new VimoraParseError(unclosedMessage(unclosed), unclosed.line);
  return { items, arrows };
}
