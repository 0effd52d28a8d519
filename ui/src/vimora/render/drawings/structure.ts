// Layout and typography: boxes, cards, frames, headings and labels.
import type { ElementType } from '../../catalogue';
import type { Drawing } from '../drawing';

export const STRUCTURE: Partial<Record<ElementType, Drawing>> = {};
