// Menus, tooltips, toasts and loading placeholders.
import type { ElementType } from '../../catalogue';
import type { Drawing } from '../drawing';

export const OVERLAYS: Partial<Record<ElementType, Drawing>> = {};
