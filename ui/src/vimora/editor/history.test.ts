import { describe, expect, it } from 'vitest';
import { History } from './history';

/** Undoes everything from `current`, returning the texts restored, newest first. */
function drain(history: History, current: string): string[] {
  const out: string[] = [];
  for (let text = history.undo(current); text !== undefined; text = history.undo(current)) {
    out.push(text);
    current = text;
  }
  return out;
}

describe('History', () => {
  it.each([
    ['a push records the text before', (h: History) => h.push('b', 'a'), ['a']],
    ['a push of unchanged text records nothing', (h: History) => h.push('a', 'a'), []],
    ['a transaction records once, from its start', (h: History) => {
      h.begin('a');
      h.push('b', 'a');
      h.push('c', 'b');
      h.commit('c');
    }, ['a']],
    ['nested transactions record at the outermost end', (h: History) => {
      h.begin('a');
      h.begin('b');
      h.commit('c');
      h.push('d', 'c');
      h.commit('d');
    }, ['a']],
    ['a transaction back at its start records nothing', (h: History) => {
      h.begin('a');
      h.commit('a');
    }, []],
    ['a commit outside a transaction records nothing', (h: History) => h.commit('a'), []],
    ['clear drops the steps and an open transaction', (h: History) => {
      h.push('b', 'a');
      h.begin('b');
      h.clear();
      h.push('c', 'b');
    }, ['b']],
  ])('%s', (_, act, restored) => {
    const history = new History();
    act(history);
    expect(drain(history, 'now')).toEqual(restored);
  });

  it('tells whether a commit closed a transaction that changed the text', () => {
    const history = new History();
    history.begin('a');
    history.begin('a');
    expect(history.commit('b')).toBe(false);
    expect(history.commit('b')).toBe(true);
    history.begin('b');
    expect(history.commit('b')).toBe(false);
  });

  it('moves texts between undo and redo, and a new step empties redo', () => {
    const history = new History();
    history.push('b', 'a');
    history.push('c', 'b');
    expect(history.undo('c')).toBe('b');
    expect(history.undo('b')).toBe('a');
    expect(history.undo('a')).toBeUndefined();
    expect([history.canUndo, history.canRedo]).toEqual([false, true]);
    expect(history.redo('a')).toBe('b');
    history.push('x', 'b');
    expect(history.canRedo).toBe(false);
    expect(history.redo('x')).toBeUndefined();
    expect(drain(history, 'x')).toEqual(['b', 'a']);
  });

  it.each([
    [3, 3],
    [1, 1],
    [0, 1],
    [-5, 1],
    [Number.NaN, 100],
  ])('with limit %s keeps the %s newest steps', (limit, kept) => {
    const history = new History(limit);
    for (let i = 0; i < 120; i++) history.push(String(i + 1), String(i));
    const restored = drain(history, '120');
    expect(restored).toHaveLength(kept);
    expect(restored[0]).toBe('119');
  });
});
