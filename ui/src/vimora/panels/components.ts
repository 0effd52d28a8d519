// The components panel: the wireframe's own components and the ones it can
// use from elsewhere, with their uses on the page; instantiate, edit, find,
// delete, and a small form for a new one.
import { onActiveEditor } from '../editor/activeEditor';
import { onNameAndParams, showAlert, showConfirm } from '../editor/dialogs';
import type { VimoraEditElement } from '../editor/element';
import { openComponentDefinition } from '../editor/openDefinition';
import type { ComponentInfo } from '../queries';
import { h, numberOr, PANEL_ATTRIBUTES, PanelElement, panelButton, resolveTarget } from './panelElement';

export const COMPONENTS_TAG = 'vimora-components';
export const NO_EDITOR_MESSAGE = 'No editor is currently bound to the Components panel.';
const INSTANCE_SIZE = { w: 200, h: 120 };

const STYLE_ID = 'vimora-components-style';
const STYLE = `
[data-vimora-panel="edit-mode-chip"] { display: flex; align-items: center; justify-content: space-between; gap: 8px; margin: 8px 10px 0;
  padding: 6px 10px; border-radius: 6px; background: var(--vimora-panel-warning-bg, #fef3c7); color: var(--vimora-panel-warning-fg, #854d0e);
  border: 1px solid var(--vimora-panel-warning-border, #fde68a); font-weight: 600; }
[data-vimora-panel="edit-mode-chip"] button { padding: 2px 12px; border-radius: 999px; cursor: pointer; font: inherit; font-size: 12px;
  color: inherit; background: transparent; border: 1px solid currentColor; }
.vimora-toolbar { position: sticky; top: 0; z-index: 1; display: flex; gap: 6px; padding: 10px; background: var(--vimora-panel-bg, #ffffff);
  border-bottom: 1px solid var(--vimora-panel-border, #e4e4e7); }
.vimora-toolbar input { flex: 1; }
.vimora-components-list { padding: 4px 10px 0; }
.vimora-components-list > h3 { margin-top: 10px; }
.vimora-component { padding: 6px 0; border-bottom: 1px solid var(--vimora-panel-border, #e4e4e7); }
.vimora-component:last-child { border-bottom: 0; }
.vimora-component-head { display: flex; justify-content: space-between; gap: 8px; }
.vimora-component-head .vimora-mono { overflow-wrap: anywhere; }
.vimora-used { color: var(--vimora-panel-used, #3f6212); white-space: nowrap; }
.vimora-component-hint { margin: 2px 0 0; font-size: 12px; }
.vimora-component-actions { display: flex; flex-wrap: wrap; gap: 4px; margin-top: 6px; }
.vimora-new { display: grid; gap: 8px; padding: 10px; }
.vimora-new > div { display: flex; justify-content: flex-end; gap: 6px; }
`;

const signature = (c: ComponentInfo) => `${c.name}(${c.params.join(', ')})`;
const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

export class VimoraComponentsElement extends PanelElement {
  static readonly observedAttributes = PANEL_ATTRIBUTES;

  protected readonly panelTitle = 'Components';
  private editor: VimoraEditElement | undefined;
  private unbind: (() => void) | undefined;
  private chip: HTMLDivElement | undefined;
  private content: HTMLDivElement | undefined;
  private search: HTMLInputElement | undefined;
  private creating = false;

  protected frameGeometry() {
    return { x: numberOr(this.getAttribute('x'), 16), y: numberOr(this.getAttribute('y'), 240), width: 320 };
  }

  protected setup(): void {
    const frame = this.frame!;
    if (!document.getElementById(STYLE_ID)) document.head.append(h('style', { id: STYLE_ID, textContent: STYLE }));
    this.chip = h('div', { hidden: true, attrs: { 'data-vimora-panel': 'edit-mode-chip', role: 'status' } });
    this.content = h('div');
    frame.body.append(this.chip, this.content);
    if (this.docked || this.hasAttribute('open')) frame.show();
    else frame.hide();
    this.bind();
    // Later, not inside the callback: the change may come from an editor leaving the document.
    const follow = onActiveEditor(() => queueMicrotask(() => {
      if (this.frame) this.bind();
    }));
    this.cleanups.push(() => this.unbind?.(), follow);
  }

  protected openChanged(open: boolean): void {
    if (this.docked) return;
    if (open) this.frame!.show();
    else this.frame!.hide();
  }

  protected override targetChanged(): void {
    this.bind();
  }

  private bind(): void {
    const next = resolveTarget(this, { useActive: true });
    if (next && next === this.editor) return;
    this.unbind?.();
    this.editor = undefined;
    this.render();
    this.unbind = this.bindWhenReady(
      () => resolveTarget(this, { useActive: true }),
      (editor) => {
        this.editor = editor;
        const update = () => this.render();
        for (const type of ['change', 'select', 'page']) editor.addEventListener(type, update);
        this.unbind = () => {
          for (const type of ['change', 'select', 'page']) editor.removeEventListener(type, update);
        };
        this.render();
      },
    );
  }

  /** Rebuilds the chip and the list or form, keeping the search's text and focus. */
  private render(): void {
    if (!this.content || !this.chip) return;
    const editing = this.editor?.editor.editingComponent;
    this.chip.hidden = editing === undefined;
    if (editing !== undefined) {
      this.chip.replaceChildren(
        h('span', { textContent: `Editing: ${editing}` }),
        h('button', { type: 'button', textContent: 'Done', onclick: () => this.editor?.editor.exitComponentEditMode() }),
      );
    }
    if (this.creating) return;
    const searchFocused = this.search !== undefined && document.activeElement === this.search;
    const query = this.search?.value ?? '';
    this.search = h('input', {
      type: 'search', value: query, placeholder: 'Search components…', spellcheck: false,
      attrs: { 'aria-label': 'Search components' },
    });
    this.search.addEventListener('input', () => this.render());
    const toolbar = h('div', { className: 'vimora-toolbar' }, this.search, panelButton('+ New', () => this.openForm()));
    this.content.replaceChildren(toolbar, this.list(query));
    if (searchFocused) {
      this.search.focus({ preventScroll: true });
      this.search.setSelectionRange(query.length, query.length);
    }
  }

  private list(query: string): HTMLElement {
    const list = h('div', { className: 'vimora-components-list' });
    const q = query.trim().toLowerCase();
    const all = (this.editor?.editor.components() ?? []).filter((c) => c.name.toLowerCase().includes(q));
    if (all.length === 0) {
      list.append(h('p', { className: 'vimora-muted', textContent: q ? `No matches for "${q}".` : 'No components yet.' }));
      return list;
    }
    for (const [heading, origin] of [['Local', 'local'], ['Available elsewhere', 'imported']] as const) {
      const group = all.filter((c) => c.origin === origin);
      if (group.length === 0) continue;
      list.append(h('h3', { className: 'vimora-heading', textContent: heading }), ...group.map((c) => this.row(c)));
    }
    return list;
  }

  private row(c: ComponentInfo): HTMLElement {
    const used = c.instanceCount > 0;
    const actions = h('div', { className: 'vimora-component-actions' }, panelButton('Instantiate', () => this.instantiate(c.name)));
    if (c.origin === 'local') {
      actions.append(
        panelButton('Edit', () => this.run((editor) => editor.editor.enterComponentEditMode(c.name))),
        panelButton('Find', () => this.run((editor) => editor.editor.select(editor.editor.instances(c.name).map((i) => i.id))), { disabled: !used }),
        panelButton('Delete', () => this.delete(c)),
      );
    } else actions.append(panelButton('Go to source', () => this.run((editor) => openComponentDefinition(editor, c.name))));
    for (const button of actions.children) button.setAttribute('aria-label', `${button.textContent} ${c.name}`);
    return h('div', { className: 'vimora-component', attrs: { 'data-component': c.name } },
      h('div', { className: 'vimora-component-head' },
        h('span', { className: 'vimora-mono', textContent: signature(c) }),
        h('span', { className: used ? 'vimora-used' : 'vimora-muted', textContent: used ? `× ${c.instanceCount}` : 'unused' })),
      ...(c.hint ? [h('p', { className: 'vimora-component-hint vimora-muted', textContent: c.hint })] : []),
      actions);
  }

  /** Runs a component operation on the bound editor; a refusal is shown as an alert. */
  private run(operation: (editor: VimoraEditElement) => void): void {
    const editor = this.editor;
    if (!editor) {
      showAlert(undefined, NO_EDITOR_MESSAGE);
      return;
    }
    try {
      operation(editor);
    } catch (error) {
      showAlert(editor.canvas, messageOf(error));
    }
  }

  private instantiate(name: string): void {
    this.run((host) => {
      const zoom = host.getZoom();
      const x = host.canvas.width / 2 / zoom - INSTANCE_SIZE.w / 2;
      const y = host.canvas.height / 2 / zoom - INSTANCE_SIZE.h / 2;
      const id = host.editor.addInstance(name, Math.max(0, Math.round(x)), Math.max(0, Math.round(y)), INSTANCE_SIZE);
      if (id !== undefined) host.editor.select([id]);
    });
  }

  private delete(c: ComponentInfo): void {
    this.run((host) => {
      const count = host.editor.instances(c.name).length;
      if (count === 0) {
        host.editor.deleteComponent(c.name);
        return;
      }
      showConfirm(host.canvas, `Delete component "${c.name}"? ${count} instance(s) will be removed too.`, 'Delete', () =>
        this.run((editor) => editor.editor.deleteComponent(c.name, { deleteInstances: true })));
    });
  }

  private openForm(): void {
    if (!this.content) return;
    this.creating = true;
    const name = h('input', { type: 'text', placeholder: 'name (kebab-case)', required: true, spellcheck: false, attrs: { 'aria-label': 'Component name' } });
    const params = h('input', { type: 'text', placeholder: 'params (comma-separated, optional)', spellcheck: false, attrs: { 'aria-label': 'Parameters' } });
    const back = () => {
      this.creating = false;
      this.render();
      this.search?.focus();
    };
    const form = h('form', { className: 'vimora-new', noValidate: true },
      name, params,
      h('div', {}, panelButton('Cancel', back), h('button', { type: 'submit', className: 'vimora-button', textContent: 'Create' })));
    form.addEventListener('keydown', (e) => {
      if (e.key === 'Escape') {
        e.preventDefault();
        back();
      }
    });
    onNameAndParams(form, name, params, (componentName, list) =>
      this.run((host) => {
        host.editor.createComponent({ name: componentName, params: list });
        back();
        host.editor.enterComponentEditMode(componentName);
      }));
    this.content.replaceChildren(form);
    name.focus();
  }
}
