// Going from an instance to its component: a local definition is edited in
// place; one that lives elsewhere is asked of the application.
import type { VimoraEditElement } from './element';

export interface GoToDefinitionDetail {
  componentName: string;
  origin: 'imported' | 'unknown';
  hint: string | undefined;
}

export function openComponentDefinition(host: Pick<VimoraEditElement, 'editor' | 'dispatchEvent'>, name: string): void {
  const info = host.editor.components().find((c) => c.name === name);
  if (info?.origin === 'local') {
    host.editor.enterComponentEditMode(name);
    return;
  }
  const detail: GoToDefinitionDetail = { componentName: name, origin: info ? 'imported' : 'unknown', hint: info?.hint };
  host.dispatchEvent(new CustomEvent('gotodefinition', { bubbles: true, composed: true, detail }));
}
