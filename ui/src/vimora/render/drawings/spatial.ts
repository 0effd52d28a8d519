// Spatial-computing pieces.
import type { ElementType } from '../../catalogue';
import type { Drawing } from '../drawing';

export const SPATIAL: Partial<Record<ElementType, Drawing>> = {};
