import type { ChainedCommands, Editor } from '@tiptap/core';

/**
 * A command chain on the page editor, focused now. The chain's own `focus()` focuses again on
 * a later animation frame, and a window that draws no frame for a while runs it late: it then
 * takes the focus from whatever the user went on to, such as a popover's search field.
 */
export function focusedChain(editor: Editor): ChainedCommands {
  editor.view.focus();
  return editor.chain().scrollIntoView();
}
