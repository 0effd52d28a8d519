import { useRef, useState } from 'react';
import { FilePlusCorner } from 'lucide-react';
import { ActionDialog } from './ActionDialog';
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
  const field = useRef<HTMLInputElement>(null);

  const run = async () => {
    const trimmed = title.trim();
    if (!trimmed) {
      field.current?.focus();
      return;
    }
    onCreated(await create(trimmed));
  };

  return (
    <ActionDialog
      id="create-page-title"
      icon={<FilePlusCorner className="mt-0.5 h-5 w-5 shrink-0 text-sky-700 dark:text-sky-400" aria-hidden="true" />}
      heading="New page"
      subject={
        <p className="text-sm text-zinc-600 dark:text-zinc-400">
          Inside <span className="font-mono">{request.parent?.title ?? 'Top level'}</span>
        </p>
      }
      run={run}
      action={{ label: 'Create', busyLabel: 'Creating…', variant: 'primary', disabled: !title.trim() }}
      initialFocus={field}
      onClose={onClose}
    >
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
        The on-disk name will be slugified and prefixed with the next available <code>NN-</code> ordering number (e.g.{' '}
        <code>{exampleFileName(title)}</code>).
      </p>
    </ActionDialog>
  );
}
