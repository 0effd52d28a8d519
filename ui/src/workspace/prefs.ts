// The workspace's preferences, shared by all windows through local storage.
import { readStored, writeStored } from '../platform/storage';

export type Flavour = 'rich' | 'markdown';

export const PREF_KEYS = {
  flavour: 'docs-app:edit-flavor',
  sidebarWidth: 'docs-app:sidebar-width',
  sidebarCollapsed: 'docs-app:sidebar-collapsed',
  tocCollapsed: 'docs-app:toc-collapsed',
} as const;

export const SIDEBAR_MIN = 160;
export const SIDEBAR_MAX = 560;
export const SIDEBAR_DEFAULT = 280;

export const clampSidebar = (width: number) => Math.min(SIDEBAR_MAX, Math.max(SIDEBAR_MIN, Math.round(width)));

/** A stored width: an integer is clamped, anything else is the default. */
export function parseSidebarWidth(stored: string | null): number {
  const n = stored === null ? NaN : Number.parseInt(stored, 10);
  return Number.isNaN(n) ? SIDEBAR_DEFAULT : clampSidebar(n);
}

export interface Prefs {
  flavour: Flavour;
  sidebarWidth: number;
  sidebarCollapsed: boolean;
  tocCollapsed: boolean;
}

export function readPrefs(): Prefs {
  return {
    flavour: readStored(PREF_KEYS.flavour) === 'markdown' ? 'markdown' : 'rich',
    sidebarWidth: parseSidebarWidth(readStored(PREF_KEYS.sidebarWidth)),
    sidebarCollapsed: readStored(PREF_KEYS.sidebarCollapsed) === '1',
    tocCollapsed: readStored(PREF_KEYS.tocCollapsed) === '1',
  };
}

export function writePrefs(prefs: Prefs): void {
  writeStored(PREF_KEYS.flavour, prefs.flavour);
  writeStored(PREF_KEYS.sidebarWidth, String(prefs.sidebarWidth));
  writeStored(PREF_KEYS.sidebarCollapsed, prefs.sidebarCollapsed ? '1' : '0');
  writeStored(PREF_KEYS.tocCollapsed, prefs.tocCollapsed ? '1' : '0');
}
