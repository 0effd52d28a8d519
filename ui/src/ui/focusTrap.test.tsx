import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { Modal } from './Modal';

afterEach(cleanup);

// The keydown a real key sends on this engine: Shift+Tab comes as "Unidentified" with code "Tab".
const keys = {
  Tab: { key: 'Tab', code: 'Tab' },
  'Shift+Tab': { key: 'Tab', code: 'Tab', shiftKey: true },
  'Shift+Tab (WebKitGTK)': { key: 'Unidentified', code: 'Tab', shiftKey: true },
} as const;

function Dialog() {
  return (
    <>
      <button>Behind the dialog</button>
      <Modal labelledBy="title" onClose={() => {}}>
        <h2 id="title">Dialog</h2>
        <button>First</button>
        <button disabled>Disabled</button>
        <button>Middle</button>
        <button>Last</button>
      </Modal>
    </>
  );
}

describe('the modal focus trap', () => {
  it.each([
    ['Tab', 'First', 'Middle'],
    ['Tab', 'Last', 'First'],
    ['Shift+Tab', 'Middle', 'First'],
    ['Shift+Tab', 'First', 'Last'],
    ['Shift+Tab (WebKitGTK)', 'First', 'Last'],
    ['Shift+Tab (WebKitGTK)', 'Last', 'Middle'],
    ['Tab', 'Behind the dialog', 'First'],
    ['Shift+Tab (WebKitGTK)', 'Behind the dialog', 'Last'],
  ] as const)('%s from "%s" moves to "%s" and never leaves the dialog', (key, from, to) => {
    render(<Dialog />);
    screen.getByRole('button', { name: from }).focus();
    const event = new KeyboardEvent('keydown', { ...keys[key], bubbles: true, cancelable: true });
    fireEvent(document.activeElement ?? document.body, event);
    expect(document.activeElement).toBe(screen.getByRole('button', { name: to }));
    expect(event.defaultPrevented).toBe(true);
  });

  it('leaves other keys alone', () => {
    render(<Dialog />);
    screen.getByRole('button', { name: 'First' }).focus();
    const event = new KeyboardEvent('keydown', { key: 'Enter', code: 'Enter', bubbles: true, cancelable: true });
    fireEvent(document.activeElement ?? document.body, event);
    expect(event.defaultPrevented).toBe(false);
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'First' }));
  });
});
