// Theme store: the mode ("system" | "light" | "dark") lives in local storage,
// shared by all windows; the resolved theme drives the `dark` class.
import { useSyncExternalStore } from 'react';
import type { ResolvedTheme } from './types';

export type ThemeMode = 'system' | 'light' | 'dark';
export type { ResolvedTheme };

export const THEME_STORAGE_KEY = 'docs-app:theme';
export const DARK_QUERY = '(prefers-color-scheme: dark)';

export interface ThemeState {
  mode: ThemeMode;
  resolved: ResolvedTheme;
}

/** The slice of MediaQueryList the store needs. */
export interface DarkPreference {
  readonly matches: boolean;
  addEventListener(type: 'change', listener: () => void): void;
}

export interface ThemeEnv {
  storage(): Pick<Storage, 'getItem' | 'setItem'> | null;
  preference: DarkPreference | null;
  root: HTMLElement;
}

export interface ThemeStore {
  readMode(): ThemeMode;
  setMode(mode: ThemeMode): void;
  /** Menu "Toggle Theme": flips the resolved theme and never stores "system". */
  toggle(): void;
  getState(): ThemeState;
  subscribe(listener: () => void): () => void;
}

const CYCLE: Record<ThemeMode, ThemeMode> = { system: 'light', light: 'dark', dark: 'system' };

export function nextMode(mode: ThemeMode): ThemeMode {
  return CYCLE[mode];
}

export function createThemeStore(env: ThemeEnv): ThemeStore {
  const listeners = new Set<() => void>();

  const readMode = (): ThemeMode => {
    try {
      const stored = env.storage()?.getItem(THEME_STORAGE_KEY);
      return stored === 'light' || stored === 'dark' ? stored : 'system';
    } catch {
      return 'system';
    }
  };

  const resolve = (mode: ThemeMode): ResolvedTheme => {
    if (mode !== 'system') return mode;
    return env.preference?.matches ? 'dark' : 'light';
  };

  const compute = (): ThemeState => {
    const mode = readMode();
    return { mode, resolved: resolve(mode) };
  };

  // Cached so useSyncExternalStore sees a stable snapshot between changes.
  let state = compute();

  const publish = (next: ThemeState) => {
    env.root.classList.toggle('dark', next.resolved === 'dark');
    env.root.style.colorScheme = next.resolved;
    if (next.mode !== state.mode || next.resolved !== state.resolved) {
      state = next;
      for (const listener of [...listeners]) listener();
    }
  };

  // The early script in index.html normally got here first; this keeps the store self-sufficient.
  publish(state);

  env.preference?.addEventListener('change', () => {
    if (readMode() === 'system') publish(compute());
  });

  const setMode = (mode: ThemeMode) => {
    try {
      env.storage()?.setItem(THEME_STORAGE_KEY, mode);
    } catch {
      // Storage unavailable: the mode still applies to this document.
    }
    publish({ mode, resolved: resolve(mode) });
  };

  return {
    readMode,
    setMode,
    toggle: () => setMode(resolve(readMode()) === 'dark' ? 'light' : 'dark'),
    getState: () => state,
    subscribe(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
  };
}

function browserEnv(): ThemeEnv {
  let preference: DarkPreference | null = null;
  try {
    preference = window.matchMedia ? window.matchMedia(DARK_QUERY) : null;
  } catch {
    preference = null;
  }
  return {
    storage: () => {
      try {
        return window.localStorage;
      } catch {
        return null;
      }
    },
    preference,
    root: document.documentElement,
  };
}

export const themeStore = createThemeStore(browserEnv());

/** The current mode and resolved theme; re-renders when either changes. */
export function useTheme(store: ThemeStore = themeStore): ThemeState {
  return useSyncExternalStore(store.subscribe, store.getState, store.getState);
}
