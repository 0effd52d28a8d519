// Phone, window, browser and terminal chrome.
import type { ElementType } from '../../catalogue';
import type { Drawing } from '../drawing';

export const CHROME: Partial<Record<ElementType, Drawing>> = {};
