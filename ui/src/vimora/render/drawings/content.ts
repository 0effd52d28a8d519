// Media and content: images, lists, tables, tabs, status and chat pieces.
import type { ElementType } from '../../catalogue';
import type { Drawing } from '../drawing';

export const CONTENT: Partial<Record<ElementType, Drawing>> = {};
