import { describe, expect, it, vi } from 'vitest';
import indexHtml from '../../index.html?raw';
import { createThemeStore, THEME_STORAGE_KEY, THEME_SWITCHING_CLASS, type ThemeEnv } from './theme';

const THROWS = Symbol('storage throws');
type Stored = string | null | typeof THROWS;

/** Platform colour-scheme preference, the system edge we control here. */
function fakePlatform(dark: boolean) {
  const listeners: (() => void)[] = [];
  const media = {
    matches: dark,
    media: '(prefers-color-scheme: dark)',
    addEventListener: (_: string, listener: () => void) => void listeners.push(listener),
  };
  return {
    media,
    switchTo(nextDark: boolean) {
      media.matches = nextDark;
      listeners.forEach((l) => l());
    },
  };
}

function fakeStorage(stored: Stored, writesFail = false) {
  const data = new Map<string, string>();
  if (typeof stored === 'string') data.set(THEME_STORAGE_KEY, stored);
  return {
    data,
    getItem: (k: string) => {
      if (stored === THROWS) throw new Error('SecurityError');
      return data.get(k) ?? null;
    },
    setItem: (k: string, v: string) => {
      if (writesFail) throw new Error('QuotaExceededError');
      data.set(k, v);
    },
  };
}

function setUp(stored: Stored, platformDark: boolean, writesFail = false) {
  const platform = fakePlatform(platformDark);
  const storage = fakeStorage(stored, writesFail);
  const root = document.createElement('html');
  const env: ThemeEnv = { storage: () => storage, preference: platform.media, root };
  return { platform, storage, root, env };
}

/** Runs the inline script of index.html against the fakes. */
function runEarlyScript(stored: Stored, platformDark: boolean) {
  const s = setUp(stored, platformDark);
  const code = /<script id="early-theme">([\s\S]*?)<\/script>/.exec(indexHtml)?.[1];
  if (!code) throw new Error('early theme script not found in index.html');
  const fakeWindow = {
    matchMedia: () => s.platform.media,
    get localStorage() {
      return s.storage;
    },
  };
  new Function('window', 'document', code)(fakeWindow, { documentElement: s.root });
  return s;
}

const resolved = (root: HTMLElement) => ({
  dark: root.classList.contains('dark'),
  colorScheme: root.style.colorScheme,
});

const RESOLUTION: [string, Stored, boolean, 'light' | 'dark'][] = [
  ['nothing stored, light platform', null, false, 'light'],
  ['nothing stored, dark platform', null, true, 'dark'],
  ['invalid value "blue", dark platform', 'blue', true, 'dark'],
  ['invalid value "Dark", light platform', 'Dark', false, 'light'],
  ['"system", dark platform', 'system', true, 'dark'],
  ['"light" over a dark platform', 'light', true, 'light'],
  ['"dark" over a light platform', 'dark', false, 'dark'],
  ['unreadable storage, dark platform', THROWS, true, 'dark'],
];

describe.each([
  ['early script', runEarlyScript],
  [
    'theme store',
    (stored: Stored, dark: boolean) => {
      const s = setUp(stored, dark);
      createThemeStore(s.env);
      return s;
    },
  ],
])('%s', (_, start) => {
  it.each(RESOLUTION)('resolves %s', (_, stored, platformDark, expected) => {
    const { root } = start(stored, platformDark);
    expect(resolved(root)).toEqual({ dark: expected === 'dark', colorScheme: expected });
  });

  it('follows a platform switch only while the mode is system', () => {
    const system = start('system', false);
    system.platform.switchTo(true);
    expect(resolved(system.root)).toEqual({ dark: true, colorScheme: 'dark' });
    system.platform.switchTo(false);
    expect(resolved(system.root)).toEqual({ dark: false, colorScheme: 'light' });

    const light = start('light', false);
    light.platform.switchTo(true);
    expect(resolved(light.root)).toEqual({ dark: false, colorScheme: 'light' });
  });
});

describe('theme store', () => {
  it('treats an invalid stored value as system', () => {
    const { env } = setUp('blue', true);
    expect(createThemeStore(env).getState()).toEqual({ mode: 'system', resolved: 'dark' });
  });

  it('set mode stores, applies and notifies', () => {
    const { env, storage, root } = setUp(null, false);
    const store = createThemeStore(env);
    const listener = vi.fn();
    store.subscribe(listener);
    store.setMode('dark');
    expect(storage.data.get(THEME_STORAGE_KEY)).toBe('dark');
    expect(resolved(root)).toEqual({ dark: true, colorScheme: 'dark' });
    expect(store.getState()).toEqual({ mode: 'dark', resolved: 'dark' });
    expect(listener).toHaveBeenCalledTimes(1);
  });

  it('switches every colour at once: transitions are off from the change until two frames later', async () => {
    const { env, root } = setUp(null, false);
    const store = createThemeStore(env);
    expect(root.classList.contains(THEME_SWITCHING_CLASS)).toBe(false);
    store.setMode('dark');
    expect(root.classList.contains(THEME_SWITCHING_CLASS)).toBe(true);
    await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    await new Promise((r) => requestAnimationFrame(r));
    expect(root.classList.contains(THEME_SWITCHING_CLASS)).toBe(false);
  });

  it('still applies the mode when storage refuses the write', () => {
    const { env, root } = setUp(null, false, true);
    const store = createThemeStore(env);
    store.setMode('dark');
    expect(resolved(root).dark).toBe(true);
    expect(store.getState().resolved).toBe('dark');
  });

  it('notifies subscribers with the new resolved theme when the platform switches under system', () => {
    const { env, platform } = setUp('system', false);
    const store = createThemeStore(env);
    const seen: string[] = [];
    const unsubscribe = store.subscribe(() => seen.push(store.getState().resolved));
    platform.switchTo(true);
    unsubscribe();
    platform.switchTo(false);
    expect(seen).toEqual(['dark']);
    expect(store.getState()).toEqual({ mode: 'system', resolved: 'light' });
  });

  it.each([
    ['system', false, 'dark'],
    ['system', true, 'light'],
    ['light', true, 'dark'],
    ['dark', false, 'light'],
  ] as const)('toggle from %s (dark platform: %s) stores %s, never system', (mode, dark, stored) => {
    const { env, storage } = setUp(mode, dark);
    createThemeStore(env).toggle();
    expect(storage.data.get(THEME_STORAGE_KEY)).toBe(stored);
  });
});
