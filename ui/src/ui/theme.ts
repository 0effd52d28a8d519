// Theme store: the mode ("system" | "light" | "dark") lives in local storage,
// shared by all windows; the resolved theme drives the `dark` class.
import { useSyncExternalStore } from 'react';
import type { ResolvedTheme } from '../platform/types';
import { afterTwoFrames } from '../platform/frames';
import { createStore } from './store';

export type ThemeMode = 'system' | 'light' | 'dark';
export type { ResolvedTheme };

export const THEME_STORAGE_KEY = 'docs-app:theme';
export const DARK_QUERY = '(prefers-color-scheme: dark)';
/** On the document element while the theme changes; style sheets turn transitions off under it. */
export const THEME_SWITCHING_CLASS = 'theme-switching';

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

type ThemeAction = { type: 'set'; mode: ThemeMode; systemDark: boolean } | { type: 'system'; dark: boolean };

const shade = (dark: boolean): ResolvedTheme => (dark ? 'dark' : 'light');

/** A chosen mode, or a change of the desktop's preference (which only "system" follows). */
function themeTransition(state: ThemeState, action: ThemeAction): ThemeState {
  const next: ThemeState =
    action.type === 'set'
      ? { mode: action.mode, resolved: action.mode === 'system' ? shade(action.systemDark) : action.mode }
      : { mode: state.mode, resolved: state.mode === 'system' ? shade(action.dark) : state.resolved };
  return next.mode === state.mode && next.resolved === state.resolved ? state : next;
}

export function createThemeStore(env: ThemeEnv): ThemeStore {
  const readMode = (): ThemeMode => {
    try {
      const stored = env.storage()?.getItem(THEME_STORAGE_KEY);
      return stored === 'light' || stored === 'dark' ? stored : 'system';
    } catch {
      return 'system';
    }
  };
  const systemResolved = (): ResolvedTheme => (env.preference?.matches ? 'dark' : 'light');
  const resolve = (mode: ThemeMode): ResolvedTheme => (mode === 'system' ? systemResolved() : mode);

  const initialMode = readMode();
  const store = createStore<ThemeState, ThemeAction>(
    { mode: initialMode, resolved: resolve(initialMode) },
    themeTransition,
  );

  const apply = ({ resolved }: ThemeState) => {
    env.root.classList.toggle('dark', resolved === 'dark');
    env.root.style.colorScheme = resolved;
  };
  // The early script in index.html normally got here first; this keeps the store self-sufficient.
  apply(store.getState());
  store.subscribe(() => {
    // Every colour switches in the same frame: a control's hover transition would otherwise
    // fade it while the page background flips at once, showing light cards on a dark page.
    env.root.classList.add(THEME_SWITCHING_CLASS);
    apply(store.getState());
    afterTwoFrames(() => env.root.classList.remove(THEME_SWITCHING_CLASS));
  });

  env.preference?.addEventListener('change', () => {
    if (readMode() === 'system') store.dispatch({ type: 'system', dark: systemResolved() === 'dark' });
  });

  const setMode = (mode: ThemeMode) => {
    try {
      env.storage()?.setItem(THEME_STORAGE_KEY, mode);
    } catch {
      // Storage unavailable: the mode still applies to this document.
    }
    store.dispatch({ type: 'set', mode, systemDark: systemResolved() === 'dark' });
  };

  return {
    readMode,
    setMode,
    toggle: () => setMode(resolve(readMode()) === 'dark' ? 'light' : 'dark'),
    getState: store.getState,
    subscribe: store.subscribe,
  };
}

function browserEnv(): ThemeEnv {
  let preference: DarkPreference | null;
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
