// The visual wireframe editor with its panels: one chunk, registered on first use.
import { defineVimoraEdit } from './editor/element';

export function defineEditing(): void {
  defineVimoraEdit();
}
