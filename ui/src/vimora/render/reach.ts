// Where each element's drawing last painted, so that a repaint can pass over
// the elements that cannot show on the canvas. Kept beside the elements, not
// in them: the text never holds it, and an element read again starts unknown.
import type { Box, PrimitiveElement } from '../model';
import type { Edges } from './surface';

/** Everything a drawing depends on besides the random numbers. */
interface Inputs {
  type: string;
  label: string;
  note: string | undefined;
  attrs: [string, number | string][];
  box: Box;
  selected: boolean;
  scale: number;
}

const reaches = new WeakMap<PrimitiveElement, { inputs: Inputs; reach: Edges }>();

const inputsOf = (el: PrimitiveElement, box: Box, selected: boolean, scale: number): Inputs => ({
  type: el.type,
  label: el.label,
  note: el.note,
  attrs: Object.keys(el.attrs).map((key) => [key, el.attrs[key]!]),
  box: { x: box.x, y: box.y, w: box.w, h: box.h },
  selected,
  scale,
});

function unchanged(was: Inputs, el: PrimitiveElement, box: Box, selected: boolean, scale: number): boolean {
  if (was.type !== el.type || was.label !== el.label || was.note !== el.note || was.selected !== selected || was.scale !== scale) return false;
  const b = was.box;
  if (b.x !== box.x || b.y !== box.y || b.w !== box.w || b.h !== box.h) return false;
  const keys = Object.keys(el.attrs);
  if (keys.length !== was.attrs.length) return false;
  // Object.is: -0 and 0, or two NaNs, are told apart or matched as a drawing would read them.
  return keys.every((key, i) => was.attrs[i]![0] === key && Object.is(was.attrs[i]![1], el.attrs[key]));
}

/** Where the element's drawing painted when last drawn as it is now; unknown after any change. */
export function knownReach(el: PrimitiveElement, box: Box, selected: boolean, scale: number): Edges | undefined {
  const known = reaches.get(el);
  return known && unchanged(known.inputs, el, box, selected, scale) ? known.reach : undefined;
}

export function rememberReach(el: PrimitiveElement, box: Box, selected: boolean, scale: number, reach: Edges): void {
  reaches.set(el, { inputs: inputsOf(el, box, selected, scale), reach });
}
