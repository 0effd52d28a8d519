// Turning the selection into a component: a small modal form for its name
// and parameters, and an alert when the model refuses.
import { button, FIELD_STYLE, freshId, onNameAndParams, showAlert, showModal } from './dialogs';
import type { VimoraEditElement } from './element';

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

  const close = showModal(host.canvas, form, { role: 'dialog', labelledBy: title.id, focus: name, width: '320px' });
  cancel.addEventListener('click', close);
  onNameAndParams(form, name, params, (componentName, list) => {
    close();
    try {
      host.editor.promoteToComponent({ ids: host.editor.selection, name: componentName, ...(list.length > 0 ? { params: list } : {}) });
    } catch (error) {
      showAlert(host.canvas, error instanceof Error ? error.message : String(error));
    }
  });
}
