// How drawings read an element's attributes: a value of the wrong kind, or
// a number that is not finite, counts as unset and the drawing's default
// applies.
import { dictGet } from '../dict';
import type { PrimitiveElement } from '../model';

type Attributed = Pick<PrimitiveElement, 'attrs'>;

export const clamp = (v: number, lo: number, hi: number): number => Math.min(hi, Math.max(lo, v));

export function attrNumber(el: Attributed, key: string, fallback: number): number;
export function attrNumber(el: Attributed, key: string, fallback?: number): number | undefined;
export function attrNumber(el: Attributed, key: string, fallback?: number): number | undefined {
  const value = dictGet(el.attrs, key);
  return typeof value === 'number' && Number.isFinite(value) ? value : fallback;
}

export function attrString(el: Attributed, key: string, fallback: string): string;
export function attrString(el: Attributed, key: string, fallback?: string): string | undefined;
export function attrString(el: Attributed, key: string, fallback?: string): string | undefined {
  const value = dictGet(el.attrs, key);
  return typeof value === 'string' ? value : fallback;
}

const TRUE_WORDS: ReadonlySet<string> = new Set(['true', 'yes', '1', '']);

export function attrBool(el: Attributed, key: string, fallback = false): boolean {
  const value = dictGet(el.attrs, key);
  if (value === undefined) return fallback;
  return typeof value === 'number' ? value !== 0 && !Number.isNaN(value) : TRUE_WORDS.has(value);
}

/** A `|`-separated list, trimmed; an empty or non-text value gives the default. */
export function attrList(el: Attributed, key: string, fallback: readonly string[]): readonly string[] {
  const value = dictGet(el.attrs, key);
  if (typeof value !== 'string' || value === '') return fallback;
  return value.split('|').map((part) => part.trim());
}

/** A `,`-separated list of numbers, keeping the finite ones; none gives the default. */
export function attrNumbers(el: Attributed, key: string, fallback: readonly number[]): readonly number[] {
  const value = dictGet(el.attrs, key);
  const numbers = (typeof value === 'number' ? [value] : typeof value === 'string' ? value.split(',').map((part) => (part.trim() === '' ? NaN : Number(part))) : [])
    .filter(Number.isFinite);
  return numbers.length > 0 ? numbers : fallback;
}

/** A whole number attribute within lo…hi; counts and indexes drawn in loops stay bounded. */
export const attrWhole = (el: Attributed, key: string, fallback: number, lo: number, hi: number): number =>
  clamp(Math.floor(attrNumber(el, key, fallback)), lo, hi);
