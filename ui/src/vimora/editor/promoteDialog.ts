// Turning the selection into a component: a small modal form for its name
// and parameters, and an alert when the model refuses.
import type { VimoraEditElement } from './element';

const FOCUSABLE = 'button, input, select, textarea, [tabindex]:not([tabindex="-1"])';

let nextId = 0;
const freshId = (prefix: string) => `vimora-${prefix}-${++nextId}`;

const FIELD_STYLE = {
  display: 'block', width: '100%', boxSizing: 'border-box', marginTop: '4px', padding: '5px 8px', borderRadius: '4px', font: 'inherit',
  color: 'inherit', background: 'var(--vimora-panel-input-bg, #ffffff)', border: '1px solid var(--vimora-panel-input-border, #d4d4d8)',
};

function button(text: string, type: 'button' | 'submit', primary = false): HTMLButtonElement {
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
 * to the canvas. Returns the close function.
 */
function showModal(
  host: VimoraEditElement,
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
    host.canvas.focus({ preventScroll: true });
  }
  return close;
}

/** Tells the user why something failed; OK or Escape dismisses it. */
export function showAlert(host: VimoraEditElement, message: string): void {
  const dialog = document.createElement('div');
  const text = Object.assign(document.createElement('p'), { id: freshId('alert'), textContent: message });
  text.style.margin = '0 0 14px';
  const ok = button('OK', 'button', true);
  const actions = document.createElement('div');
  Object.assign(actions.style, { display: 'flex', justifyContent: 'flex-end' });
  actions.append(ok);
  dialog.append(text, actions);
  const close = showModal(host, dialog, { role: 'alertdialog', labelledBy: text.id, focus: ok, width: 'auto' });
  dialog.style.maxWidth = 'min(380px, calc(100vw - 32px))';
  ok.addEventListener('click', close);
}

/** Asks for a name and parameters, then makes a component of the selected items. */
export function openPromoteDialog(host: VimoraEditElement): void {
  const form = document.createElement('form');
  form.noValidate = true;
  const title = Object.assign(document.createElement('h2'), { id: freshId('promote'), textContent: 'Promote selection to component' });
  Object.assign(title.style, { margin: '0 0 12px', fontSize: '14px', fontWeight: '600' });

  const field = (label: string, placeholder: string) => {
    const wrap = document.createElement('label');
    Object.assign(wrap.style, { display: 'block', marginBottom: '10px' });
    const input = Object.assign(document.createElement('input'), { type: 'text', placeholder, spellcheck: false });
    Object.assign(input.style, FIELD_STYLE);
    wrap.append(label, input);
    form.append(wrap);
    return input;
  };
  form.append(title);
  const name = field('Name (kebab-case)', 'my-card');
  name.required = true;
  const params = field('Params (comma-separated, optional)', 'title, subtitle');

  const cancel = button('Cancel', 'button');
  const create = button('Create', 'submit', true);
  const actions = document.createElement('div');
  Object.assign(actions.style, { display: 'flex', justifyContent: 'flex-end', gap: '8px', marginTop: '4px' });
  actions.append(cancel, create);
  form.append(actions);

  const close = showModal(host, form, { role: 'dialog', labelledBy: title.id, focus: name, width: '320px' });
  cancel.addEventListener('click', close);
  form.addEventListener('submit', (e) => {
    e.preventDefault();
    const componentName = name.value.trim();
    if (componentName === '') {
      name.focus();
      return;
    }
    const list = params.value.split(',').map((p) => p.trim()).filter((p) => p !== '');
    close();
    try {
      host.editor.promoteToComponent({ ids: host.editor.selection, name: componentName, ...(list.length > 0 ? { params: list } : {}) });
    } catch (error) {
      showAlert(host, error instanceof Error ? error.message : String(error));
    }
  });
}
