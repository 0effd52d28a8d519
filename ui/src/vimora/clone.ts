// Deep copies of items that share nothing with the original, so an edit of
// a copy (or of an expansion) never reaches the item it came from.
import { dictFrom } from './dict';
import { copyShift } from './expansionShift';
import type { Dict, VimoraItem } from './model';

export interface CloneOptions {
  /** Empty every instance's expansion (it is recomputed from the definitions). */
  dropExpansions?: boolean;
  /** Called once per item copied, nested ones included. */
  onItem?: () => void;
}

const copyDict = <T>(dict: Dict<T>, copy: (v: T) => T): Dict<T> =>
  dictFrom(Object.keys(dict).map((k) => [k, copy(dict[k]!)] as const));

/** A deep copy of `item` without its computed boxes. */
export function cloneItem<T extends VimoraItem>(item: T, options: CloneOptions = {}): T {
  options.onItem?.();
  const list = (items: VimoraItem[]) => items.map((child) => cloneItem(child, options));
  const { computed: _computed, ...copy } = item as VimoraItem & { computed?: unknown };
  switch (copy.kind) {
    case 'slot':
      return { ...copy } as T;
    case 'flex-container':
      return { ...copy, children: list(copy.children) } as T;
    case 'component-instance':
      return {
        ...copy,
        params: copyDict(copy.params, (v) => v),
        // The copy's expansion sits where layout moved the original's.
        expanded: options.dropExpansions ? [] : copyShift(copy.expanded, list(copy.expanded)),
        ...(copy.slots ? { slots: copyDict(copy.slots, list) } : {}),
      } as T;
    default:
      return {
        ...copy,
        attrs: copyDict(copy.attrs, (v) => v),
        ...(copy.children ? { children: list(copy.children) } : {}),
      } as T;
  }
}
