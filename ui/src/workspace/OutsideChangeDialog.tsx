import { Button } from '../ui/Button';
import { Modal } from '../ui/Modal';

interface Props {
  relPath: string;
  onChoose: (choice: 'overwrite' | 'reload' | 'cancel') => void;
}

/** A save found the file changed on disk since its draft began (another editor, a pull). */
export function OutsideChangeDialog({ relPath, onChoose }: Props) {
  return (
    <Modal labelledBy="outside-change-title" onClose={() => onChoose('cancel')}>
      <div className="flex flex-col gap-4 p-5">
        <h2 id="outside-change-title" className="font-semibold">
          This page changed on disk
        </h2>
        <p className="text-sm text-zinc-700 dark:text-zinc-300">
          <span className="font-mono break-all">{relPath}</span> was changed outside the app after you started editing
          it. Saving now would replace those changes with yours.
        </p>
        <div className="flex flex-wrap justify-end gap-2">
          <Button title="Esc" onClick={() => onChoose('cancel')}>
            Cancel
          </Button>
          <Button onClick={() => onChoose('reload')}>Reload and drop my edits</Button>
          <Button variant="danger" onClick={() => onChoose('overwrite')} data-autofocus>
            Overwrite
          </Button>
        </div>
      </div>
    </Modal>
  );
}
