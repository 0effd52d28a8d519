// The state pattern of the views: one external store per concern, changed
// only by pure transitions, read through `useStore` with a selector.
import { useCallback, useSyncExternalStore } from 'react';

export type Transition<S, A> = (state: S, action: A) => S;

export interface Store<S, A> {
  getState(): S;
  dispatch(action: A): void;
  /** Called after every change of state (not for actions that change nothing). */
  subscribe(listener: () => void): () => void;
}

export function createStore<S, A>(initial: S, transition: Transition<S, A>): Store<S, A> {
  let state = initial;
  const listeners = new Set<() => void>();
  return {
    getState: () => state,
    dispatch(action) {
      const next = transition(state, action);
      if (Object.is(next, state)) return;
      state = next;
      for (const listener of [...listeners]) listener();
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
  };
}

/**
 * The selected part of a store's state; re-renders when it changes. The
 * selector must return a value that stays identical while the state does
 * (a field, or a value computed from fields, not a fresh object).
 */
const whole = <T,>(state: unknown) => state as T;

export function useStore<S, A, T = S>(store: Store<S, A>, select: (state: S) => T = whole): T {
  const snapshot = useCallback(() => select(store.getState()), [store, select]);
  return useSyncExternalStore(store.subscribe, snapshot, snapshot);
}
