// Form controls.
import type { ElementType } from '../../catalogue';
import type { Drawing } from '../drawing';

export const FORM: Partial<Record<ElementType, Drawing>> = {};
