// For the reference pictures: per type, the attributes (and label) that show
// what its drawing reads beyond the defaults.
import type { ElementType } from '../../src/vimora';

export interface Sample {
  label?: string;
  attrs?: Record<string, number | string>;
  note?: string;
  w?: number;
  h?: number;
}

export const SAMPLES: Partial<Record<ElementType, Sample>> = {
  // structure
  // form
  // content
  // overlays
  // dataviz
  // chrome
  // spatial
};
