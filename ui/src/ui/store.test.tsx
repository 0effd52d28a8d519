import { act, cleanup, render } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { createStore, useStore } from './store';

afterEach(cleanup);

type Counter = { count: number; label: string };
type Action = { type: 'add'; by: number } | { type: 'rename'; label: string };
const transition = (s: Counter, a: Action): Counter => {
  switch (a.type) {
    case 'add':
      return a.by === 0 ? s : { ...s, count: s.count + a.by };
    case 'rename':
      return { ...s, label: a.label };
  }
};

describe('createStore', () => {
  it('applies transitions and tells subscribers only about real changes', () => {
    const store = createStore({ count: 0, label: 'a' }, transition);
    const listener = vi.fn();
    const stop = store.subscribe(listener);
    store.dispatch({ type: 'add', by: 2 });
    store.dispatch({ type: 'add', by: 0 });
    expect(store.getState()).toEqual({ count: 2, label: 'a' });
    expect(listener).toHaveBeenCalledTimes(1);
    stop();
    store.dispatch({ type: 'add', by: 1 });
    expect(listener).toHaveBeenCalledTimes(1);
  });
});

describe('useStore', () => {
  it('re-renders a view only when its selected part changes', () => {
    const store = createStore({ count: 0, label: 'a' }, transition);
    const renders = vi.fn();
    const selectCount = (s: Counter) => s.count;
    function View() {
      const count = useStore(store, selectCount);
      renders(count);
      return <p>{count}</p>;
    }
    const { container } = render(<View />);
    act(() => store.dispatch({ type: 'rename', label: 'b' }));
    act(() => store.dispatch({ type: 'add', by: 3 }));
    expect(container.textContent).toBe('3');
    expect(renders.mock.calls.map(([c]) => c)).toEqual([0, 3]);
  });
});
