// Editing an element's label where it is drawn: a small editable box laid
// over the item, committed on Enter or when it loses focus.
import { boxOf, isPrimitive } from '../model';
import { shownBox } from './coordinates';
import type { VimoraEditElement } from './element';

export interface InlineEditor {
  /** Opens the editor on a primitive's label; false for anything else or while read-only. */
  open(id: string): boolean;
  dispose(): void;
}

const MIN_SIZE = 20;

export function installInlineEdit(host: VimoraEditElement): InlineEditor {
  const { editor, canvas } = host;
  const box = Object.assign(document.createElement('div'), { className: 'inline-edit', hidden: true });
  box.setAttribute('part', 'inline-edit');
  box.setAttribute('contenteditable', 'plaintext-only');
  box.setAttribute('role', 'textbox');
  box.setAttribute('aria-multiline', 'true');
  box.setAttribute('aria-label', 'Label');
  Object.assign(box.style, {
    position: 'absolute', zIndex: '1', boxSizing: 'border-box', padding: '2px 4px', border: '1.5px solid #6e9bd8',
    background: 'rgba(255,255,255,0.95)', color: '#222222', font: '13px system-ui, sans-serif', whiteSpace: 'pre-wrap',
    overflow: 'auto', outline: 'none',
  });
  host.host.append(box);
  let editing: string | undefined;

  function finish(commit: boolean, refocus: boolean): void {
    const id = editing;
    if (id === undefined) return;
    // Cleared first: focusing the canvas blurs the box, which must not finish twice.
    editing = undefined;
    const text = box.innerText;
    if (refocus) canvas.focus({ preventScroll: true });
    box.hidden = true;
    box.textContent = '';
    if (commit) editor.setLabel(id, text);
  }

  const onKey = (e: KeyboardEvent) => {
    // The label's keys are text, not shortcuts of the canvas or of an enclosing editor.
    e.stopPropagation();
    if (e.key === 'Enter' && !e.shiftKey) {
      e.preventDefault();
      finish(true, true);
    } else if (e.key === 'Escape') {
      e.preventDefault();
      finish(false, true);
    }
  };
  const onBlur = () => finish(true, false);
  box.addEventListener('keydown', onKey);
  box.addEventListener('focusout', onBlur);

  return {
    open(id) {
      const item = editor.findItem(id);
      if (editor.readonly || !item || !isPrimitive(item)) return false;
      finish(true, false);
      const shown = shownBox(host, boxOf(item));
      Object.assign(box.style, {
        left: `${shown.x}px`, top: `${shown.y}px`, width: `${Math.max(MIN_SIZE, shown.w)}px`, height: `${Math.max(MIN_SIZE, shown.h)}px`,
      });
      box.textContent = item.label;
      box.hidden = false;
      editing = id;
      box.focus({ preventScroll: true });
      document.getSelection()?.selectAllChildren(box);
      return true;
    },
    dispose() {
      finish(true, false);
      box.removeEventListener('keydown', onKey);
      box.removeEventListener('focusout', onBlur);
      box.remove();
    },
  };
}
