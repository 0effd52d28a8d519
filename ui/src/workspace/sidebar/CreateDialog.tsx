import { useEffect, useRef, useState } from 'react';
import { FilePlusCorner } from 'lucide-react';
import { Button } from '../../ui/Button';
import { Modal } from '../../ui/Modal';
import { exampleFileName } from './fileName';

export interface CreateRequest {
  /** What the new page goes into: a page (its sub-pages), a folder, or the top level. */
  parent: { kind: 'page' | 'folder'; relPath: string; title: string } | null;
}

interface Props {
  request: CreateRequest;
  /** Creates the page; resolves with its path, rejects with the backend's text. */
  create: (title: string) => Promise<string>;
  onCreated: (path: string) => void;
  onClose: () => void;
}

export function CreateDialog({ request, create, onCreated, onClose }: Props) {
  const [title, setTitle] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const field = useRef<HTMLInputElement>(null);

  useEffect(() => {
    const id = requestAnimationFrame(() => field.current?.focus());
    return () => cancelAnimationFrame(id);
  }, []);

  const submit = async () => {
    const trimmed = title.trim();
    if (!trimmed) {
      field.current?.focus();
      return;
    }
    setBusy(true);
    setError(null);
    try {
      onCreated(await create(trimmed));
    } catch (e) {
      setError(String(e));
      setBusy(false);
    }
  };

  return (
    <Modal labelledBy="create-page-title" onClose={onClose} closable={!busy} initialFocus={field}>
      <form
        className="flex flex-col gap-4 p-5"
        onSubmit={(e) => {
          e.preventDefault();
          void submit();
        }}
      >
        <div className="flex items-start gap-3">
          <FilePlusCorner className="mt-0.5 h-5 w-5 shrink-0 text-sky-700 dark:text-sky-400" aria-hidden="true" />
          <div className="min-w-0">
            <h2 id="create-page-title" className="font-semibold">
              New page
            </h2>
            <p className="text-sm text-zinc-600 dark:text-zinc-400">
              Inside <span className="font-mono">{request.parent?.title ?? 'Top level'}</span>
            </p>
          </div>
        </div>
        <label className="flex flex-col gap-1.5 text-sm font-medium">
          Page title
          <input
            ref={field}
            value={title}
            onChange={(e) => setTitle(e.target.value)}
            placeholder="Getting started"
            autoComplete="off"
            spellCheck={false}
            className="focus-ring rounded-md border border-zinc-300 bg-white px-3 py-1.5 font-normal dark:border-zinc-600 dark:bg-zinc-950"
          />
        </label>
        <p className="text-xs text-zinc-600 dark:text-zinc-400">
          The on-disk name will be slugified and prefixed with the next available <code>NN-</code> ordering number
          (e.g. <code>{exampleFileName(title)}</code>).
        </p>
        {error && (
          <p role="alert" className="text-sm break-words text-rose-700 dark:text-rose-400">
            {error}
          </p>
        )}
        <div className="flex justify-end gap-2">
          <Button onClick={onClose} disabled={busy}>
            Cancel
          </Button>
          <Button type="submit" variant="primary" disabled={busy || !title.trim()}>
            {busy ? 'Creating…' : 'Create'}
          </Button>
        </div>
      </form>
    </Modal>
  );
}
