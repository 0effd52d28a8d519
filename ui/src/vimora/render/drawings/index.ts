// Every element type's drawing, by type name.
import type { Drawing } from '../drawing';
import { CHROME } from './chrome';
import { CONTENT } from './content';
import { DATAVIZ } from './dataviz';
import { FORM } from './form';
import { OVERLAYS } from './overlays';
import { SPATIAL } from './spatial';
import { STRUCTURE } from './structure';

export const DRAWINGS: ReadonlyMap<string, Drawing> = new Map(
  Object.entries({ ...STRUCTURE, ...FORM, ...CONTENT, ...OVERLAYS, ...DATAVIZ, ...CHROME, ...SPATIAL }),
);
