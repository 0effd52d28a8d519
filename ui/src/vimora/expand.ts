// Component expansion: an instance's `expanded` list is its definition's
// body placed at the instance, with parameters substituted, slot markers
// replaced by the call site's content and ids prefixed by the instance's id.
import { cloneItem } from './clone';
import { dictFrom, emptyDict } from './dict';
import { VimoraParseError } from './errors';
import { EXPANSION_MESSAGE, MAX_EXPANDED_ITEMS, MAX_NESTING, NESTING_MESSAGE } from './limits';
import type { ComponentDefinition, ComponentInstance, Dict, VimoraItem } from './model';
import { isArrow } from './model';

/** The definitions known to a parse, by name; a later one replaced an earlier one. */
export type ComponentTable = ReadonlyMap<string, ComponentDefinition>;

type Params = ReadonlyMap<string, string>;
type Slots = ReadonlyMap<string, readonly VimoraItem[]>;

const REFERENCE = /\$\{([A-Za-z_][A-Za-z0-9_]*)\}|\$([A-Za-z_][A-Za-z0-9_]*)/g;

/**
 * Replaces `${name}` and `$name` by the parameter's value (empty when it has
 * none). One pass: a value that itself holds `$` is not substituted again.
 */
export const substitute = (text: string, params: Params): string =>
  text.includes('$') ? text.replace(REFERENCE, (_, braced?: string, bare?: string) => params.get(braced ?? bare!) ?? '') : text;

/** The parameter names `text` refers to, in order of appearance. */
export const referencesIn = (text: string): string[] => [...text.matchAll(REFERENCE)].map((m) => m[1] ?? m[2]!);

const toMap = <T>(dict: Dict<T> | undefined): Map<string, T> => new Map(dict ? Object.keys(dict).map((k) => [k, dict[k]!]) : []);

/** Expands instances against one table, counting what it builds across calls. */
export class Expander {
  private built = 0;

  constructor(private readonly table: ComponentTable) {}

  /** The expansion of `instance` with its own params and slot content. */
  expand(instance: ComponentInstance, chain: readonly string[] = []): VimoraItem[] {
    return this.definition(
      instance.componentName, instance.id, instance.x, instance.y,
      toMap(instance.params), toMap(instance.slots), chain, 0,
    );
  }

  private definition(
    name: string, prefix: string, x: number, y: number, params: Params, slots: Slots,
    chain: readonly string[], depth: number,
  ): VimoraItem[] {
    const definition = this.table.get(name);
    if (!definition) throw new VimoraParseError(`Unknown component "${name}"`);
    if (chain.includes(name)) {
      const cycle = [...chain.slice(chain.indexOf(name)), name];
      throw new VimoraParseError(`Cyclic component reference: ${cycle.join(' → ')}`);
    }
    const inner = [...chain, name];
    const used = new Set<string>();
    const out: VimoraItem[] = [];
    for (const entry of definition.body) {
      if (isArrow(entry)) continue;
      if (entry.kind === 'slot') {
        const key = entry.name ?? '';
        used.add(key);
        // Call-site content belongs to the caller: nesting a card in a card's slot is no cycle.
        for (const item of slots.get(key) ?? []) out.push(this.place(item, prefix, x, y, params, chain, depth + 1));
      } else {
        out.push(this.place(entry, prefix, x, y, params, inner, depth + 1));
      }
    }
    for (const key of slots.keys()) {
      if (used.has(key)) continue;
      throw new VimoraParseError(
        key === ''
          ? `Component "${name}" has no default slot — call site supplied children for it`
          : `Component "${name}" has no slot "${key}" — call site supplied children for it`,
      );
    }
    return out;
  }

  private count(depth: number): void {
    if (depth > MAX_NESTING) throw new VimoraParseError(NESTING_MESSAGE);
    if (++this.built > MAX_EXPANDED_ITEMS) throw new VimoraParseError(EXPANSION_MESSAGE);
  }

  private place(
    item: VimoraItem, prefix: string, x: number, y: number, params: Params,
    chain: readonly string[], depth: number,
  ): VimoraItem {
    this.count(depth);
    if (item.kind === 'slot') return { ...item };
    const id = `${prefix}.${item.id}`;
    const at = { id, x: x + item.x, y: y + item.y };
    switch (item.kind) {
      case 'component-instance': {
        const own = dictFrom(Object.keys(item.params).map((k) => [k, substitute(item.params[k]!, params)] as const));
        const { computed: _c, slots: _s, ...rest } = item;
        return {
          ...rest, ...at, params: own,
          expanded: this.definition(item.componentName, id, at.x, at.y, toMap(own), toMap(item.slots), chain, depth),
        };
      }
      case 'flex-container': {
        const { computed: _c, ...rest } = item;
        return { ...rest, ...at, children: item.children.map((c) => this.place(c, prefix, x, y, params, chain, depth + 1)) };
      }
      default: {
        const { computed: _c, ...rest } = item;
        const attrs = emptyDict<number | string>();
        for (const key of Object.keys(item.attrs)) {
          const value = item.attrs[key]!;
          attrs[key] = typeof value === 'string' ? substitute(value, params) : value;
        }
        return {
          ...rest, ...at, label: substitute(item.label, params), attrs,
          ...(item.note !== undefined ? { note: substitute(item.note, params) } : {}),
          ...(item.children
            ? { children: item.children.map((c) => cloneItem(c, { onItem: () => this.count(depth + 1) })) }
            : {}),
        };
      }
    }
  }
}
