// Tables keyed by names that come from the text. A name such as `__proto__`
// or `constructor` must read and write as plain data, never reach a prototype.
import type { Dict } from './model';

export const emptyDict = <T>(): Dict<T> => Object.create(null) as Dict<T>;

export const dictGet = <T>(dict: Dict<T>, key: string): T | undefined =>
  Object.prototype.hasOwnProperty.call(dict, key) ? dict[key] : undefined;

export const dictHas = <T>(dict: Dict<T>, key: string): boolean => Object.prototype.hasOwnProperty.call(dict, key);

export function dictSet<T>(dict: Dict<T>, key: string, value: T): void {
  Object.defineProperty(dict, key, { value, writable: true, enumerable: true, configurable: true });
}

export function dictDelete<T>(dict: Dict<T>, key: string): boolean {
  if (!dictHas(dict, key)) return false;
  delete dict[key];
  return true;
}

export const dictFrom = <T>(entries: Iterable<readonly [string, T]>): Dict<T> => {
  const dict = emptyDict<T>();
  for (const [k, v] of entries) dictSet(dict, k, v);
  return dict;
};
