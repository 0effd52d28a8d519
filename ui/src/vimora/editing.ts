// The visual wireframe editor with its panels: one chunk, registered on first use.
import { defineVimoraEdit } from './editor/element';
import { COMPONENTS_TAG, VimoraComponentsElement } from './panels/components';
import { INSPECTOR_TAG, VimoraInspectorElement } from './panels/inspector';
import { PALETTE_TAG, VimoraPaletteElement } from './panels/palette';

export { applyPanelTheme } from './panels/theme';

const define = (name: string, element: CustomElementConstructor) => {
  if (!customElements.get(name)) customElements.define(name, element);
};

export function defineEditing(): void {
  defineVimoraEdit();
  define(PALETTE_TAG, VimoraPaletteElement);
  define(INSPECTOR_TAG, VimoraInspectorElement);
  define(COMPONENTS_TAG, VimoraComponentsElement);
}
