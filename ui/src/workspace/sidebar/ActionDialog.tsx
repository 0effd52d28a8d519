import { useState, type ReactNode, type RefObject } from 'react';
import { Button, type ButtonVariant } from '../../ui/Button';
import { Modal } from '../../ui/Modal';

interface Props {
  id: string;
  icon: ReactNode;
  heading: string;
  /** The line under the heading: what the action applies to. */
  subject: ReactNode;
  /** Runs the page operation; the dialog stays open while it runs, and shows its failure in the backend's words. */
  run: () => Promise<void>;
  action: { label: string; busyLabel: string; variant: ButtonVariant; disabled?: boolean; autoFocus?: boolean };
  initialFocus?: RefObject<HTMLElement | null>;
  onClose: () => void;
  children: ReactNode;
}

/** A modal form for one page operation: Cancel and the action, a busy state, and the failure inline. */
export function ActionDialog({ id, icon, heading, subject, run, action, initialFocus, onClose, children }: Props) {
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const submit = async () => {
    if (busy) return;
    setBusy(true);
    setError(null);
    try {
      await run();
    } catch (e) {
      setError(String(e));
    }
    setBusy(false);
  };

  return (
    <Modal labelledBy={id} onClose={onClose} closable={!busy} initialFocus={initialFocus}>
      <form
        className="flex flex-col gap-4 p-5"
        onSubmit={(e) => {
          e.preventDefault();
          void submit();
        }}
      >
        <div className="flex items-start gap-3">
          {icon}
          <div className="min-w-0">
            <h2 id={id} className="font-semibold">
              {heading}
            </h2>
            {subject}
          </div>
        </div>
        {children}
        {error && (
          <p role="alert" className="text-sm break-words text-rose-700 dark:text-rose-400">
            {error}
          </p>
        )}
        <div className="flex justify-end gap-2">
          <Button onClick={onClose} disabled={busy}>
            Cancel
          </Button>
          <Button
            type="submit"
            variant={action.variant}
            disabled={busy || action.disabled}
            data-autofocus={action.autoFocus || undefined}
          >
            {busy ? action.busyLabel : action.label}
          </Button>
        </div>
      </form>
    </Modal>
  );
}
