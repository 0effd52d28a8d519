import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { Toast, toast, TOAST_FADE_MS, TOAST_MS, type ToastMessage } from './Toast';

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'requestAnimationFrame', 'cancelAnimationFrame'] });
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

function show(first: ToastMessage) {
  const onGone = vi.fn();
  const view = render(<Toast toast={first} onGone={onGone} />);
  return { onGone, replace: (next: ToastMessage) => view.rerender(<Toast toast={next} onGone={onGone} />) };
}

const advance = (ms: number) => act(() => vi.advanceTimersByTime(ms));

describe('Toast', () => {
  it('shows an error as an alert, stays its time, fades, then lets its owner clear it', () => {
    const saveFailed = toast('error', 'Save failed: disk full');
    const { onGone } = show(saveFailed);
    expect(screen.getByRole('alert').textContent).toBe('Save failed: disk full');
    advance(TOAST_MS);
    advance(TOAST_FADE_MS - 1);
    expect(onGone).not.toHaveBeenCalled();
    advance(1);
    expect(onGone).toHaveBeenCalledWith(saveFailed.id);
  });

  it('is replaced by a new toast, whose own time starts then', () => {
    const { onGone, replace } = show(toast('info', 'one'));
    advance(TOAST_MS - 100);
    const second = toast('success', 'two');
    replace(second);
    expect(screen.getByRole('status').textContent).toBe('two');
    advance(TOAST_MS - 1);
    advance(TOAST_FADE_MS);
    expect(onGone).not.toHaveBeenCalled();
    advance(1);
    advance(TOAST_FADE_MS);
    expect(onGone.mock.calls).toEqual([[second.id]]);
  });

  it('with duration 0 stays until dismissed, and "Dismiss" removes it after its shorter fade', () => {
    const sticky = toast('info', 'kept', 0);
    const { onGone } = show(sticky);
    advance(60_000);
    expect(onGone).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole('button', { name: 'Dismiss' }));
    advance(200);
    expect(onGone).toHaveBeenCalledWith(sticky.id);
  });
});
