// The editor's small modal dialogs: a backdrop that keeps the focus inside,
// buttons and fields in the panels' colours, an alert and a confirmation.

const FOCUSABLE = 'button, input, select, textarea, [tabindex]:not([tabindex="-1"])';

let nextId = 0;
export const freshId = (prefix: string) => `vimora-${prefix}-${++nextId}`;

export const FIELD_STYLE = {
  display: 'block', width: '100%', boxSizing: 'border-box', marginTop: '4px', padding: '5px 8px', borderRadius: '4px', font: 'inherit',
  color: 'inherit', background: 'var(--vimora-panel-input-bg, #ffffff)', border: '1px solid var(--vimora-panel-input-border, #d4d4d8)',
};

export function button(text: string, type: 'button' | 'submit', primary = false): HTMLButtonElement {
  const b = Object.assign(document.createElement('button'), { type, textContent: text });
  Object.assign(b.style, {
    padding: '5px 12px', borderRadius: '4px', font: 'inherit', cursor: 'pointer',
    color: primary ? 'var(--vimora-panel-accent-fg, #ffffff)' : 'inherit',
    background: primary ? 'var(--vimora-panel-accent, #4a90d9)' : 'var(--vimora-panel-secondary-bg, #fafafa)',
    border: `1px solid ${primary ? 'var(--vimora-panel-accent, #4a90d9)' : 'var(--vimora-panel-border, #e4e4e7)'}`,
  });
  return b;
}

/**
 * Shows `dialog` over a backdrop, modal: focus starts on `focus` and stays
 * inside, Escape or a click beside it closes it. Closing hands focus back
 * to `returnTo`. Returns the close function.
 */
export function showModal(
  returnTo: HTMLElement | undefined,
  dialog: HTMLElement,
  { role, labelledBy, focus, width }: { role: 'dialog' | 'alertdialog'; labelledBy: string; focus: HTMLElement; width: string },
): () => void {
  dialog.setAttribute('role', role);
  dialog.setAttribute('aria-modal', 'true');
  dialog.setAttribute('aria-labelledby', labelledBy);
  Object.assign(dialog.style, {
    boxSizing: 'border-box', width, maxWidth: 'calc(100vw - 32px)', padding: '16px', borderRadius: '8px',
    background: 'var(--vimora-panel-bg, #ffffff)', color: 'var(--vimora-panel-fg, #222222)',
    border: '1px solid var(--vimora-panel-border, #e4e4e7)', boxShadow: '0 12px 40px rgba(0,0,0,0.25)', font: '13px system-ui, sans-serif',
  });
  const backdrop = document.createElement('div');
  Object.assign(backdrop.style, {
    position: 'fixed', inset: '0', zIndex: '2147483600', background: 'rgba(0,0,0,0.40)',
    display: 'flex', alignItems: 'center', justifyContent: 'center',
  });
  backdrop.append(dialog);

  const focusables = () => [...dialog.querySelectorAll<HTMLElement>(FOCUSABLE)].filter((el) => !(el as HTMLButtonElement).disabled);
  const onKey = (e: KeyboardEvent) => {
    if (e.key === 'Escape') {
      e.preventDefault();
      e.stopPropagation();
      close();
    } else if (e.key === 'Tab') {
      const all = focusables();
      const at = all.indexOf(document.activeElement as HTMLElement);
      const wrapTo = e.shiftKey ? (at <= 0 ? all.at(-1) : undefined) : at === all.length - 1 || at < 0 ? all[0] : undefined;
      if (wrapTo) {
        e.preventDefault();
        wrapTo.focus();
      }
    }
  };
  const onBackdrop = (e: MouseEvent) => {
    if (e.target === backdrop) close();
  };
  // Whatever else tries to take the focus while the dialog is open gives it back.
  const onFocusIn = (e: FocusEvent) => {
    if (!dialog.contains(e.target as Node)) focus.focus();
  };
  backdrop.addEventListener('keydown', onKey);
  backdrop.addEventListener('click', onBackdrop);
  document.addEventListener('focusin', onFocusIn);
  document.body.append(backdrop);
  focus.focus();

  let open = true;
  function close(): void {
    if (!open) return;
    open = false;
    document.removeEventListener('focusin', onFocusIn);
    backdrop.remove();
    returnTo?.focus({ preventScroll: true });
  }
  return close;
}

/** Tells the user why something failed; OK or Escape dismisses it. */
export function showAlert(returnTo: HTMLElement | undefined, message: string): void {
  const dialog = document.createElement('div');
  const text = Object.assign(document.createElement('p'), { id: freshId('alert'), textContent: message });
  text.style.margin = '0 0 14px';
  const ok = button('OK', 'button', true);
  const actions = document.createElement('div');
  Object.assign(actions.style, { display: 'flex', justifyContent: 'flex-end' });
  actions.append(ok);
  dialog.append(text, actions);
  const close = showModal(returnTo, dialog, { role: 'alertdialog', labelledBy: text.id, focus: ok, width: 'auto' });
  dialog.style.maxWidth = 'min(380px, calc(100vw - 32px))';
  ok.addEventListener('click', close);
}

/** Asks a yes-or-no question; `onYes` runs only when the user confirms. Escape or Cancel says no. */
export function showConfirm(returnTo: HTMLElement | undefined, message: string, yes: string, onYes: () => void): void {
  const dialog = document.createElement('div');
  const text = Object.assign(document.createElement('p'), { id: freshId('confirm'), textContent: message });
  text.style.margin = '0 0 14px';
  const cancel = button('Cancel', 'button');
  const ok = button(yes, 'button', true);
  const actions = document.createElement('div');
  Object.assign(actions.style, { display: 'flex', justifyContent: 'flex-end', gap: '8px' });
  actions.append(cancel, ok);
  dialog.append(text, actions);
  const close = showModal(returnTo, dialog, { role: 'alertdialog', labelledBy: text.id, focus: cancel, width: 'auto' });
  dialog.style.maxWidth = 'min(380px, calc(100vw - 32px))';
  cancel.addEventListener('click', close);
  ok.addEventListener('click', () => {
    close();
    onYes();
  });
}

/**
 * Submitting a form of a component's name and parameters: a blank name sends
 * the focus back to it; otherwise `submit` gets the name and the parameters
 * split at commas, trimmed, blanks dropped.
 */
export function onNameAndParams(
  form: HTMLFormElement,
  name: HTMLInputElement,
  params: HTMLInputElement,
  submit: (name: string, params: string[]) => void,
): void {
  form.addEventListener('submit', (e) => {
    e.preventDefault();
    const componentName = name.value.trim();
    if (componentName === '') {
      name.focus();
      return;
    }
    submit(componentName, params.value.split(',').map((p) => p.trim()).filter((p) => p !== ''));
  });
}
