import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useRef, useState } from 'react';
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

describe('focus in a modal', () => {
  function Steps({ onClose = () => {} }: { onClose?: () => void }) {
    const [step, setStep] = useState<'ask' | 'busy' | 'done'>('ask');
    return (
      <Modal labelledBy="steps" onClose={onClose} focusKey={step}>
        <h2 id="steps">Steps</h2>
        <button aria-label="Close" onClick={onClose} />
        {step === 'ask' && (
          <button data-autofocus onClick={() => setStep('busy')}>
            Start
          </button>
        )}
        {step === 'busy' && <button onClick={() => setStep('done')}>Finish</button>}
        {step === 'done' && <button data-autofocus>Continue</button>}
      </Modal>
    );
  }

  it('opens on the step\'s own action, not the close button, and follows each step', () => {
    render(<Steps />);
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Start' }));
    fireEvent.click(screen.getByRole('button', { name: 'Start' }));
    // The clicked button went away; a step without its own action leaves focus on the panel.
    expect(document.activeElement).toBe(screen.getByRole('dialog'));
    fireEvent.click(screen.getByRole('button', { name: 'Finish' }));
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Continue' }));
  });

  it('gives focus back on close to the opener, or to the fallback when the opener has gone', () => {
    function Host() {
      const [open, setOpen] = useState(false);
      const [opener, setOpener] = useState(true);
      const area = useRef<HTMLDivElement>(null);
      return (
        <>
          <div ref={area}>
            {opener ? <button onClick={() => setOpen(true)}>Install</button> : <button>Sign in</button>}
          </div>
          {open && (
            <Modal labelledBy="t" onClose={() => setOpen(false)} fallbackFocus={area}>
              <h2 id="t">Install</h2>
              <button onClick={() => setOpener(false)}>Installed</button>
            </Modal>
          )}
        </>
      );
    }
    render(<Host />);
    const install = screen.getByRole('button', { name: 'Install' });
    install.focus();
    fireEvent.click(install);
    fireEvent.keyDown(document.activeElement ?? document.body, { key: 'Escape' });
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Install' }));

    fireEvent.click(screen.getByRole('button', { name: 'Install' }));
    fireEvent.click(screen.getByRole('button', { name: 'Installed' }));
    fireEvent.keyDown(document.activeElement ?? document.body, { key: 'Escape' });
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Sign in' }));
  });

  it('leaves the focus with a dialog that opened before this one closed', () => {
    // A flow in one dialog hands over to another, and the first closes when the flow returns.
    function Host() {
      const [first, setFirst] = useState(false);
      const [second, setSecond] = useState(false);
      return (
        <>
          <button onClick={() => setFirst(true)}>Opener</button>
          {first && (
            <Modal labelledBy="a" onClose={() => setFirst(false)}>
              <h2 id="a">First</h2>
              <button data-autofocus onClick={() => setSecond(true)}>
                Hand over
              </button>
            </Modal>
          )}
          {second && (
            <Modal labelledBy="b" onClose={() => setSecond(false)}>
              <h2 id="b">Second</h2>
              <button data-autofocus onClick={() => setFirst(false)}>
                Take over
              </button>
            </Modal>
          )}
        </>
      );
    }
    render(<Host />);
    const opener = screen.getByRole('button', { name: 'Opener' });
    opener.focus();
    fireEvent.click(opener);
    fireEvent.click(screen.getByRole('button', { name: 'Hand over' }));
    const takeOver = screen.getByRole('button', { name: 'Take over' });
    expect(document.activeElement).toBe(takeOver);
    fireEvent.click(takeOver);
    expect(document.activeElement).toBe(takeOver);
  });
});
