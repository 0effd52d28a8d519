// A module loaded in a chunk of its own on first need, readable synchronously
// once it is there: renders ask for it and re-render when it arrives.
import { useSyncExternalStore } from 'react';

export interface LazyModule<T> {
  /** The module, or undefined until it has loaded (or when loading failed). */
  get(): T | undefined;
  /** Starts loading once; later calls do nothing. */
  load(): void;
  subscribe(listener: () => void): () => void;
}

export function lazyModule<T>(importer: () => Promise<T>): LazyModule<T> {
  let value: T | undefined;
  let started = false;
  const listeners = new Set<() => void>();
  return {
    get: () => value,
    load() {
      if (started) return;
      started = true;
      importer().then(
        (m) => {
          value = m;
          for (const listener of [...listeners]) listener();
        },
        // A chunk that cannot load leaves its feature out (plain code, no icon).
        (e: unknown) => console.error('chunk failed to load', e),
      );
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
  };
}

/** The module once loaded; `wanted` starts loading it. */
export function useLazyModule<T>(module: LazyModule<T>, wanted: boolean): T | undefined {
  if (wanted) module.load();
  return useSyncExternalStore(module.subscribe, module.get, module.get);
}
