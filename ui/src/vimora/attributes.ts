// The `key=value` part of a statement and the checks of the values that the
// parser turns into fields: coordinates, sizes, flex-item and container keys.
import type { Token } from './lexer';
import { toAttrValue } from './lexer';
import type { ContainerLayout, FlexItemFields } from './model';
import { ALIGN_SELF_VALUES, ALIGN_VALUES, DIRECTIONS, JUSTIFY_VALUES, WRAP_VALUES } from './vocabulary';

export type Fail = (message: string) => never;

export interface AttrEntry {
  value: number | string;
  /** The value as written, for messages and word checks. */
  text: string;
}

/** The attributes of the tokens, in order; quoted tokens among them are skipped. */
export function readAttributes(tokens: readonly Token[], fail: Fail): Map<string, AttrEntry> {
  const attrs = new Map<string, AttrEntry>();
  for (const token of tokens) {
    if (token.quoted) continue;
    const eq = token.value.indexOf('=');
    if (eq < 1) fail(`Expected key=value attribute, got "${token.value}"`);
    const text = token.value.slice(eq + 1);
    attrs.set(token.value.slice(0, eq), { value: toAttrValue(text), text });
  }
  return attrs;
}

function take(attrs: Map<string, AttrEntry>, key: string): AttrEntry | undefined {
  const entry = attrs.get(key);
  attrs.delete(key);
  return entry;
}

/** The element's id from its `#name` and its `id=`; a numeric `id=` names nothing. */
export function takeId(attrs: Map<string, AttrEntry>, named: string | undefined, fail: Fail): string | undefined {
  const entry = take(attrs, 'id');
  const given = entry && typeof entry.value === 'string' ? entry.value : undefined;
  if (named !== undefined && given !== undefined && named !== given)
    fail(`Conflicting ids: shorthand "${named}" vs id="${given}"`);
  return named ?? given;
}

const nonNegative = (entry: AttrEntry): number | undefined =>
  typeof entry.value === 'number' && Number.isFinite(entry.value) && entry.value >= 0 ? entry.value + 0 : undefined;

const nonNegativeInteger = (value: number | string): number | undefined =>
  typeof value === 'number' && Number.isInteger(value) && value >= 0 ? value + 0 : undefined;

/** X or Y of a statement. */
export function coordinate(token: Token, slot: 'x' | 'y', fail: Fail): number {
  const n = nonNegativeInteger(toAttrValue(token.value));
  return n ?? fail(`'${slot}' must be a non-negative integer, got "${token.value}"`);
}

/** W or H of a statement: a non-negative integer or the bare word `auto`. */
export function size(token: Token, slot: 'w' | 'h', fail: Fail): number | 'auto' {
  if (!token.quoted && token.value === 'auto') return 'auto';
  const n = nonNegativeInteger(toAttrValue(token.value));
  return n ?? fail(`'${slot}' must be a non-negative integer, got "${token.value}"`);
}

/** A numeric `w=`/`h=` must be a size; other values are left to the caller. */
export function sizeValue(entry: AttrEntry, slot: 'w' | 'h', fail: Fail): number {
  return nonNegativeInteger(entry.value) ?? fail(`'${slot}' must be a non-negative integer, got "${entry.text}"`);
}

export const FLEX_ITEM_KEYS = [
  ['grow', 'grow'], ['shrink', 'shrink'], ['basis', 'basis'], ['align-self', 'alignSelf'],
  ['min-w', 'minW'], ['min-h', 'minH'], ['max-w', 'maxW'], ['max-h', 'maxH'],
] as const;

const quotedList = (values: readonly string[]) => values.map((v) => `"${v}"`).join(', ');

/** Takes the flex-item keys out of `attrs` as fields. */
export function takeFlexItem(attrs: Map<string, AttrEntry>, fail: Fail): FlexItemFields {
  const fields: FlexItemFields = {};
  for (const [key, field] of FLEX_ITEM_KEYS) {
    const entry = take(attrs, key);
    if (!entry) continue;
    if (field === 'basis') {
      fields.basis = entry.text === 'auto' ? 'auto' : (nonNegative(entry) ?? fail(`'basis' must be a non-negative number or "auto", got "${entry.text}"`));
    } else if (field === 'alignSelf') {
      fields.alignSelf = oneOf(entry, ALIGN_SELF_VALUES) ?? fail(`'align-self' must be one of ${quotedList(ALIGN_SELF_VALUES)}; got "${entry.text}"`);
    } else {
      fields[field] = nonNegative(entry) ?? fail(`'${key}' must be a non-negative number, got "${entry.text}"`);
    }
  }
  return fields;
}

const oneOf = <T extends string>(entry: AttrEntry, values: readonly T[]): T | undefined =>
  values.find((v) => v === entry.text);

export type ContainerFields = Partial<ContainerLayout>;

const CONTAINER_VALUES: Readonly<Record<keyof ContainerFields, readonly string[] | 'amount'>> = {
  direction: DIRECTIONS,
  gap: 'amount',
  padding: 'amount',
  justify: JUSTIFY_VALUES,
  align: ALIGN_VALUES,
  wrap: WRAP_VALUES,
};

/**
 * Takes the container keys out of `attrs`; `who` names the statement in
 * messages. `keys` limits which keys count (a row's direction is its keyword).
 */
export function takeContainer(
  attrs: Map<string, AttrEntry>,
  who: string,
  fail: Fail,
  keys = Object.keys(CONTAINER_VALUES) as (keyof ContainerFields)[],
): ContainerFields {
  const fields: Record<string, string | number> = {};
  for (const key of keys) {
    const entry = take(attrs, key);
    if (!entry) continue;
    const values = CONTAINER_VALUES[key];
    fields[key] =
      values === 'amount'
        ? (nonNegative(entry) ?? fail(`'${who}' attribute '${key}' must be a non-negative number, got "${entry.text}"`))
        : (oneOf(entry, values) ?? fail(`'${who}' attribute '${key}' must be one of ${quotedList(values)}; got "${entry.text}"`));
  }
  return fields as ContainerFields;
}

/** Fails on keys left over after the known ones were taken. */
export function rejectRest(attrs: Map<string, AttrEntry>, who: string, fail: Fail): void {
  if (attrs.size > 0) fail(`Unknown '${who}' attribute(s): ${quotedList([...attrs.keys()])}`);
}
