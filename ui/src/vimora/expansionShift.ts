// How far layout has moved an instance's expansion away from where expansion
// built it (at the instance's declared position), so that a later pass moves
// it only by what changed. Kept beside the list rather than in the model: the
// text never holds it, and a rebuilt expansion is a new list that starts unmoved.
import type { VimoraItem } from './model';

export interface Shift {
  x: number;
  y: number;
}

const NONE: Shift = { x: 0, y: 0 };
const shifts = new WeakMap<readonly VimoraItem[], Shift>();

export const shiftOf = (expansion: readonly VimoraItem[]): Shift => shifts.get(expansion) ?? NONE;

export function setShift(expansion: readonly VimoraItem[], shift: Shift): void {
  if (shift.x === 0 && shift.y === 0) shifts.delete(expansion);
  else shifts.set(expansion, shift);
}

/** Gives `copy`, a copy of `expansion` at the same positions, the same shift. */
export function copyShift(expansion: readonly VimoraItem[], copy: VimoraItem[]): VimoraItem[] {
  setShift(copy, shiftOf(expansion));
  return copy;
}
