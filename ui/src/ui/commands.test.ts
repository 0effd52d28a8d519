import { describe, expect, it, vi } from 'vitest';
import { bindCommand, createCommandRegistry, windowCommands, type Command } from './commands';
import { createStore } from './store';

type Doc = { text: string; saved: string };
type Action = { type: 'save' };
const store = () =>
  createStore<Doc, Action>({ text: 'b', saved: 'a' }, (s, a) => (a.type === 'save' ? { ...s, saved: s.text } : s));

// Runs only when there is something to save.
const save: Command<Doc, Action> = (state, dispatch) => {
  if (state.text === state.saved) return false;
  dispatch?.({ type: 'save' });
  return true;
};

describe('commands', () => {
  it('answer "can it run" without changing anything, and run through the store', () => {
    const docs = store();
    const bound = bindCommand(docs, save);
    expect(bound.canRun()).toBe(true);
    expect(docs.getState().saved).toBe('a');
    expect(bound.run()).toBe(true);
    expect(docs.getState().saved).toBe('b');
    expect([bound.canRun(), bound.run()]).toEqual([false, false]);
  });

  it('run the newest registration of an id; removing it uncovers the one before', () => {
    const registry = createCommandRegistry<'save' | 'sync'>();
    const outer = vi.fn();
    const inner = vi.fn();
    registry.register({ save: { canRun: () => true, run: () => (outer(), true) } });
    const remove = registry.register({ save: { canRun: () => true, run: () => (inner(), true) } });
    expect(registry.run('save')).toBe(true);
    remove();
    registry.run('save');
    expect([outer.mock.calls.length, inner.mock.calls.length]).toEqual([1, 1]);
    expect([registry.canRun('sync'), registry.run('sync')]).toEqual([false, false]);
  });

  it('of the window run from the native menu, and only when they can', () => {
    const docs = store();
    const remove = windowCommands.register({ save: bindCommand(docs, save) });
    window.__tolvarineEmit?.('menu:save', null);
    expect(docs.getState().saved).toBe('b');
    remove();
  });
});
