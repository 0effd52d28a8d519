// The inspector: the selected item's properties as fields. Each field's
// change is one edit of the wireframe; the panel is rebuilt after every edit
// and keeps the field the user was in.
import { attributeSchema, defaultFontSize, TEXT_ATTRIBUTES, type AttributeSpec } from '../catalogue';
import { activeEditor, onActiveEditor } from '../editor/activeEditor';
import type { VimoraEditElement } from '../editor/element';
import { openComponentDefinition } from '../editor/openDefinition';
import { dictGet } from '../dict';
import type { AttrValue, ComponentInstance, PlacedItem, PrimitiveElement } from '../model';
import { h, numberOr, PANEL_ATTRIBUTES, PanelElement, panelButton, resolveTarget } from './panelElement';

export const INSPECTOR_TAG = 'vimora-inspector';

const STYLE_ID = 'vimora-inspector-style';
const STYLE = `
[data-vimora-panel="inspector-section"] { padding: 8px 14px 12px; border-bottom: 1px solid var(--vimora-panel-border, #e4e4e7); }
[data-vimora-panel="inspector-section"]:last-child { border-bottom: 0; }
.vimora-row { display: grid; grid-template-columns: 80px minmax(0, 1fr); align-items: center; gap: 6px; margin-top: 4px; }
.vimora-row > label, .vimora-row > .vimora-key { overflow: hidden; text-overflow: ellipsis; white-space: nowrap; }
.vimora-inspector-note { padding: 12px 14px; margin: 0; }
`;

/** Shown while an instance's size is "auto". */
const AUTO_SIZE = { w: 200, h: 120 };
const NUMBER_TEXT = /^-?\d+(\.\d+)?$/;

type Field = HTMLInputElement | HTMLSelectElement;

let fields = 0;

/** What a bool attribute reads as: "true" or "1" is on. */
const isOn = (value: AttrValue | undefined, fallback: AttrValue | undefined) =>
  String(value ?? fallback ?? 'false') === 'true' || String(value ?? fallback) === '1';

export class VimoraInspectorElement extends PanelElement {
  static readonly observedAttributes = PANEL_ATTRIBUTES;

  protected readonly panelTitle = 'Inspector';
  private editor: VimoraEditElement | undefined;
  private unbind: (() => void) | undefined;
  /** A field's own change is being applied. */
  private fromField = false;
  private deferred: ReturnType<typeof setTimeout> | undefined;

  protected frameGeometry() {
    return { x: numberOr(this.getAttribute('x'), Math.max(16, window.innerWidth - 320)), y: numberOr(this.getAttribute('y'), 120), width: 300 };
  }

  protected setup(): void {
    if (!document.getElementById(STYLE_ID)) document.head.append(h('style', { id: STYLE_ID, textContent: STYLE }));
    const body = this.frame!.body;
    body.addEventListener('change', () => (this.fromField = true), true);
    body.addEventListener('change', () => (this.fromField = false));
    if (this.docked || this.hasAttribute('open')) this.frame!.show();
    else this.frame!.hide();
    this.bind();
    this.cleanups.push(
      () => this.unbind?.(),
      () => clearTimeout(this.deferred),
      onActiveEditor((editor) => {
        if (!this.docked && editor && editor !== this.editor) this.frame?.hide();
      }),
    );
  }

  protected openChanged(open: boolean): void {
    if (this.docked) return;
    if (open) {
      this.frame!.show();
      this.render();
    } else this.frame!.hide();
  }

  protected override targetChanged(): void {
    this.bind();
  }

  private bind(): void {
    this.unbind?.();
    this.editor = undefined;
    const stopRetrying = this.bindWhenReady(
      () => resolveTarget(this),
      (editor) => {
        this.editor = editor;
        const onSelect = () => this.selectionChanged();
        const onChange = () => this.refresh();
        editor.addEventListener('select', onSelect);
        editor.addEventListener('change', onChange);
        editor.addEventListener('page', onChange);
        this.unbind = () => {
          editor.removeEventListener('select', onSelect);
          editor.removeEventListener('change', onChange);
          editor.removeEventListener('page', onChange);
        };
        this.render();
      },
    );
    this.unbind = stopRetrying;
  }

  private selectionChanged(): void {
    const frame = this.frame;
    if (!frame || !this.editor) return;
    if (!this.docked) {
      const active = activeEditor();
      if (this.editor.editor.selection.length === 0) frame.hide();
      else if (!active || active === this.editor) frame.show();
    }
    this.refresh();
  }

  /**
   * A field's change arrives as its focus leaves (Tab, a click elsewhere):
   * rebuilding right then would lose where the focus went, so that rebuild
   * waits until the focus has moved.
   */
  private refresh(): void {
    if (!this.frame?.isVisible()) return;
    if (!this.fromField) {
      this.render();
      return;
    }
    clearTimeout(this.deferred);
    this.deferred = setTimeout(() => this.render());
  }

  /** Rebuilds the contents, putting the focus back into the field it was in. */
  private render(): void {
    clearTimeout(this.deferred);
    const body = this.frame?.body;
    const host = this.editor;
    if (!body) return;
    const focused = document.activeElement instanceof HTMLElement && body.contains(document.activeElement)
      ? document.activeElement.getAttribute('data-field')
      : null;
    body.replaceChildren(...(host ? this.contents(host) : [note('Nothing selected.')]));
    if (focused) body.querySelector<HTMLElement>(`[data-field="${CSS.escape(focused)}"]`)?.focus({ preventScroll: true });
  }

  private contents(host: VimoraEditElement): HTMLElement[] {
    const { editor } = host;
    const ids = editor.selection;
    if (ids.length === 0) return [note('Nothing selected.')];
    if (ids.length > 1) return [note(`${ids.length} items selected.`)];
    const item = editor.findItem(ids[0]!);
    if (!item) return [note('Nothing selected.')];
    if (item.kind === 'component-instance') return this.instanceSections(host, item);
    const sections = [section('Common', [
      readOnlyRow('ID', item.id),
      readOnlyRow('Type', item.kind === 'flex-container' ? item.kind : (item.type ?? '—')),
      ...(item.kind === undefined ? [textRow('Label', 'label', item.label, (text) => editor.setLabel(item.id, text))] : []),
    ])];
    if (item.kind === undefined) sections.push(...this.primitiveSections(host, item));
    return sections;
  }

  private instanceSections(host: VimoraEditElement, item: ComponentInstance): HTMLElement[] {
    const { editor } = host;
    const info = editor.components().find((c) => c.name === item.componentName);
    const local = info?.origin === 'local';
    const open = panelButton(local ? 'Edit' : 'Go to source', () => openComponentDefinition(host, item.componentName));
    open.style.justifySelf = 'start';
    const sections = [
      section('Component', [h('div', { className: 'vimora-row' }, h('span', { className: 'vimora-mono', textContent: item.componentName }), open)]),
    ];
    const params = info?.params ?? [];
    if (params.length > 0) {
      sections.push(section('Parameters', params.map((param) =>
        textRow(param, `param:${param}`, dictGet(item.params, param) ?? '', (value) => {
          const all: Record<string, string> = {};
          for (const name of params) all[name] = dictGet(item.params, name) ?? '';
          all[param] = value;
          editor.updateInstanceParams(item.id, all);
        }),
      )));
    }
    sections.push(geometrySection(host, item));
    return sections;
  }

  private primitiveSections(host: VimoraEditElement, item: PrimitiveElement): HTMLElement[] {
    const { editor } = host;
    const apply = (key: string, value: AttrValue | undefined) => editor.setAttr(item.id, key, value);
    const schema = attributeSchema(item.type);
    const [fontSize, overflow, textAlign] = TEXT_ATTRIBUTES;
    const text = section('Text', [
      attributeRow({ ...fontSize!, default: defaultFontSize(item.type) }, item, apply),
      attributeRow({ ...overflow!, values: overflow!.values!.filter((v) => v !== '') }, item, apply),
      attributeRow({ ...textAlign!, values: textAlign!.values!.filter((v) => v !== '') }, item, apply),
    ]);
    const sections = [geometrySection(host, item), text];
    if (schema.length > 0) sections.push(section(`${item.type} attrs`, schema.map((spec) => attributeRow(spec, item, apply))));
    const named = new Set([...TEXT_ATTRIBUTES.map((a) => a.key), ...schema.map((a) => a.key)]);
    const others = Object.entries(item.attrs).filter(([key]) => !named.has(key));
    if (others.length > 0) {
      sections.push(section('Other attrs', others.map(([key, value]) =>
        textRow(key, `attr:${key}`, String(value), (entered) => {
          const trimmed = entered.trim();
          apply(key, trimmed === '' ? undefined : NUMBER_TEXT.test(trimmed) ? Number(trimmed) : entered);
        }),
      )));
    }
    return sections;
  }
}

function note(text: string): HTMLElement {
  return h('p', { className: 'vimora-inspector-note vimora-muted', textContent: text });
}

function section(heading: string, rows: HTMLElement[]): HTMLElement {
  return h('section', { attrs: { 'data-vimora-panel': 'inspector-section', 'aria-label': heading } },
    h('h3', { className: 'vimora-heading', textContent: heading }), ...rows);
}

function row(label: string, field: Field): HTMLElement {
  field.id ||= `vimora-field-${++fields}`;
  return h('div', { className: 'vimora-row' }, h('label', { htmlFor: field.id, textContent: label, title: label }), field);
}

function readOnlyRow(label: string, value: string): HTMLElement {
  return h('div', { className: 'vimora-row' },
    h('span', { className: 'vimora-key', textContent: label }),
    h('span', { className: 'vimora-mono', textContent: value, title: value }));
}

function textRow(label: string, key: string, value: string, apply: (text: string) => void): HTMLElement {
  const input = h('input', { type: 'text', value, spellcheck: false, attrs: { 'data-field': key } });
  input.addEventListener('change', () => apply(input.value));
  return row(label, input);
}

function numberRow(label: string, key: string, value: number, apply: (n: number) => void): HTMLElement {
  const input = h('input', { type: 'number', value: String(value), attrs: { 'data-field': key } });
  input.addEventListener('change', () => {
    const n = input.valueAsNumber;
    if (Number.isFinite(n)) apply(n);
  });
  return row(label, input);
}

/** X and Y move by the difference; W grows from the east edge, H from the south. */
function geometrySection(host: VimoraEditElement, item: PlacedItem): HTMLElement {
  const { editor } = host;
  const w = item.w === 'auto' ? AUTO_SIZE.w : item.w;
  const hh = item.h === 'auto' ? AUTO_SIZE.h : item.h;
  const origin = { x: item.x, y: item.y, w, h: hh };
  return section('Geometry', [
    numberRow('X', 'geometry:x', item.x, (x) => editor.move([item.id], x - item.x, 0)),
    numberRow('Y', 'geometry:y', item.y, (y) => editor.move([item.id], 0, y - item.y)),
    numberRow('W', 'geometry:w', w, (value) => editor.resize(item.id, 'e', value - w, 0, origin)),
    numberRow('H', 'geometry:h', hh, (value) => editor.resize(item.id, 's', 0, value - hh, origin)),
  ]);
}

/** One attribute as the field its kind asks for. */
function attributeRow(spec: AttributeSpec, item: PrimitiveElement, apply: (key: string, value: AttrValue | undefined) => void): HTMLElement {
  const value = dictGet(item.attrs, spec.key);
  const key = `attr:${spec.key}`;
  switch (spec.kind) {
    case 'number': {
      const shown = typeof value === 'number' ? value : numberOr(value ?? null, typeof spec.default === 'number' ? spec.default : 0);
      return numberRow(spec.key, key, shown, (n) => apply(spec.key, n));
    }
    case 'enum': {
      const select = h('select', { attrs: { 'data-field': key } },
        h('option', { value: '', textContent: '(default)' }),
        ...(spec.values ?? []).map((v) => h('option', { value: v, textContent: v })));
      select.value = value === undefined ? '' : String(value);
      select.addEventListener('change', () => apply(spec.key, select.value === '' ? undefined : select.value));
      return row(spec.key, select);
    }
    case 'bool': {
      const box = h('input', { type: 'checkbox', checked: isOn(value, spec.default), attrs: { 'data-field': key } });
      box.addEventListener('change', () => apply(spec.key, box.checked ? 'true' : 'false'));
      return row(spec.key, box);
    }
    case 'color': {
      const input = h('input', { type: 'color', value: String(value ?? spec.default ?? '#cccccc'), attrs: { 'data-field': key } });
      input.addEventListener('change', () => apply(spec.key, input.value));
      return row(spec.key, input);
    }
    default: {
      const input = h('input', { type: 'text', value: String(value ?? spec.default ?? ''), spellcheck: false, attrs: { 'data-field': key } });
      if (spec.hint) input.title = spec.hint;
      input.addEventListener('change', () => apply(spec.key, input.value === '' ? undefined : input.value));
      return row(spec.key, input);
    }
  }
}
