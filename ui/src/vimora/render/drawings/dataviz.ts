// Charts, schedules, maps and diffs.
import type { ElementType } from '../../catalogue';
import type { Drawing } from '../drawing';

export const DATAVIZ: Partial<Record<ElementType, Drawing>> = {};
