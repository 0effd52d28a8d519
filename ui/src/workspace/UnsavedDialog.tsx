import { Button } from '../ui/Button';
import { useKeys } from '../ui/keymap';
import { Modal } from '../ui/Modal';

export type Destination = 'leave the project' | 'quit';

interface Props {
  count: number;
  destination: Destination;
  onSave: () => void;
  onDiscard: () => void;
  onCancel: () => void;
}

/** Asked before drafts would be lost: leaving the project or closing the window. */
export function UnsavedDialog({ count, destination, onSave, onDiscard, onCancel }: Props) {
  // Its keys come before any other handler's, the editors' included.
  useKeys('modal', { 'Mod-s': onSave, 'Mod-d': onDiscard });
  const message = count === 1 ? '1 doc has unsaved changes.' : `${count} docs have unsaved changes.`;
  return (
    <Modal labelledBy="unsaved-title" onClose={onCancel}>
      <div className="flex flex-col gap-4 p-5">
        <h2 id="unsaved-title" className="font-semibold">
          You have unsaved changes
        </h2>
        <p className="text-sm text-zinc-700 dark:text-zinc-300">
          {message} Save before you {destination}?
        </p>
        <div className="flex justify-end gap-2">
          <Button title="⌘D" onClick={onDiscard}>
            Don't Save
          </Button>
          <Button title="Esc" onClick={onCancel}>
            Cancel
          </Button>
          <Button variant="primary" title="⌘S" onClick={onSave} data-autofocus>
            Save
          </Button>
        </div>
      </div>
    </Modal>
  );
}
