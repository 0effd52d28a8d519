import { useEffect, useRef, useState, type KeyboardEvent } from 'react';
import { Cloud, Folder, Search, TriangleAlert, X } from 'lucide-react';
import { cliRepoClone, cliRepoList } from '../../platform/commands';
import { openFolderDialog } from '../../platform/shell';
import { Spinner } from '../../ui/Spinner';
import type { CloudRepo } from '../../platform/types';
import { Modal } from '../../ui/Modal';
import { useRequests } from '../../ui/requests';
import { useLatest } from '../../ui/useLatest';
import { filterRepos } from './rules';
import { InlineCode } from './InlineCode';

interface Props {
  /** The picker's notice while the dialog is open (a failed clone). */
  notice: string | null;
  onClose: () => void;
  onLoadFailed: (error: string) => void;
  /** A clone finished; `path` is the new project folder. */
  onCloned: (path: string) => void;
  onCloneFailed: (error: string) => void;
}

/** Lists the account's cloud projects and clones the chosen one. Mount once per opening. */
export function CloudDialog({ notice, onClose, onLoadFailed, onCloned, onCloneFailed }: Props) {
  const [repos, setRepos] = useState<CloudRepo[] | null>(null);
  const [filter, setFilter] = useState('');
  const [cloning, setCloning] = useState<string | null>(null);
  const filterField = useRef<HTMLInputElement>(null);
  const list = useRef<HTMLUListElement>(null);
  const requests = useRequests();
  const choosing = useRef(false);
  const loadFailed = useLatest(onLoadFailed);

  useEffect(() => {
    const current = requests.concurrent();
    cliRepoList()
      .then((found) => current() && setRepos(found))
      .catch((e: unknown) => current() && loadFailed.current(String(e)));
  }, [requests, loadFailed]);

  const choose = async (repo: CloudRepo) => {
    if (choosing.current || cloning !== null) return;
    choosing.current = true;
    const current = requests.concurrent();
    try {
      const parentDir = await openFolderDialog(`Clone "${repo.name}" into…`).catch(() => null);
      if (!parentDir || !current()) return;
      setCloning(repo.ravo_repo_id);
      try {
        const path = await cliRepoClone(repo.ravo_repo_id, parentDir);
        if (current()) onCloned(path);
      } catch (e) {
        if (current()) onCloneFailed(String(e));
      } finally {
        if (current()) setCloning(null);
      }
    } finally {
      choosing.current = false;
    }
  };

  // Up and down arrows walk from the filter field through the rows.
  const onArrows = (e: KeyboardEvent) => {
    if (e.key !== 'ArrowDown' && e.key !== 'ArrowUp') return;
    const stops = [
      filterField.current,
      ...(list.current?.querySelectorAll<HTMLButtonElement>('button:not([disabled])') ?? []),
    ].filter((el): el is HTMLInputElement | HTMLButtonElement => el !== null);
    const at = stops.findIndex((el) => el === document.activeElement);
    if (at < 0) return;
    const next = stops[e.key === 'ArrowDown' ? Math.min(at + 1, stops.length - 1) : Math.max(at - 1, 0)];
    e.preventDefault();
    next?.focus();
  };

  const busy = cloning !== null;
  const shown = repos ? filterRepos(repos, filter) : [];
  const needle = filter.trim();

  return (
    <Modal labelledBy="cloud-dialog-title" onClose={onClose} closable={!busy} initialFocus={filterField}>
      <div onKeyDown={onArrows} className="flex min-h-0 flex-1 flex-col">
        <div className="flex items-center gap-2 border-b border-zinc-200 px-4 py-3 dark:border-zinc-800">
          <Cloud className="h-4 w-4 text-sky-600 dark:text-sky-400" aria-hidden="true" />
          <h2 id="cloud-dialog-title" className="font-semibold">
            Open from cloud
          </h2>
          <button
            type="button"
            onClick={onClose}
            disabled={busy}
            aria-label="Close"
            className="focus-ring ml-auto inline-flex h-7 w-7 items-center justify-center rounded-md text-zinc-500 transition-colors hover:bg-zinc-100 hover:text-zinc-900 disabled:opacity-40 disabled:hover:bg-transparent dark:text-zinc-400 dark:hover:bg-zinc-800 dark:hover:text-zinc-100"
          >
            <X className="h-4 w-4" aria-hidden="true" />
          </button>
        </div>

        <div className="px-4 pt-3">
          <label className="flex items-center gap-2 rounded-lg border border-zinc-300 bg-white px-3 focus-within:border-sky-500 focus-within:ring-2 focus-within:ring-sky-500/30 dark:border-zinc-700 dark:bg-zinc-950">
            <Search className="h-4 w-4 shrink-0 text-zinc-400" aria-hidden="true" />
            <input
              ref={filterField}
              type="text"
              value={filter}
              onChange={(e) => setFilter(e.target.value)}
              placeholder="Filter projects…"
              aria-label="Filter projects"
              autoComplete="off"
              spellCheck={false}
              className="h-9 min-w-0 flex-1 bg-transparent text-sm outline-none placeholder:text-zinc-400 dark:placeholder:text-zinc-500"
            />
          </label>
        </div>

        <div className="min-h-0 flex-1 overflow-y-auto px-2 py-2">
          {repos === null ? (
            <div className="flex items-center justify-center gap-2 py-10 text-sm text-zinc-500 dark:text-zinc-400">
              <Spinner className="h-4 w-4" />
              Loading projects…
            </div>
          ) : shown.length === 0 ? (
            <p className="px-2 py-10 text-center text-sm text-zinc-500 dark:text-zinc-400">
              {needle
                ? `No projects matching "${needle}".`
                : 'No projects available — create one in the Tolvarine web app.'}
            </p>
          ) : (
            <ul ref={list} aria-label="Cloud projects" className="flex max-h-80 flex-col gap-0.5">
              {shown.map((repo) => (
                <li key={repo.ravo_repo_id}>
                  <button
                    type="button"
                    onClick={() => void choose(repo)}
                    disabled={busy}
                    aria-busy={cloning === repo.ravo_repo_id || undefined}
                    className="focus-ring flex w-full items-center gap-3 rounded-lg px-3 py-2 text-left transition-colors hover:bg-zinc-100 disabled:cursor-default disabled:hover:bg-transparent dark:hover:bg-zinc-800/70"
                  >
                    {cloning === repo.ravo_repo_id ? (
                      <Spinner className="h-4 w-4 shrink-0 text-sky-600 dark:text-sky-400" />
                    ) : (
                      <Folder
                        className={`h-4 w-4 shrink-0 text-zinc-400 ${busy ? 'opacity-50' : ''}`}
                        aria-hidden="true"
                      />
                    )}
                    <span className={`flex min-w-0 flex-col ${busy && cloning !== repo.ravo_repo_id ? 'opacity-50' : ''}`}>
                      <span className="truncate text-sm font-medium">{repo.name}</span>
                      <span className="truncate font-mono text-xs text-zinc-500 dark:text-zinc-400">
                        {repo.ravo_repo_id}
                      </span>
                    </span>
                  </button>
                </li>
              ))}
            </ul>
          )}
        </div>

        {notice && (
          <div className="mx-4 mb-2 flex items-start gap-2 rounded-lg border border-rose-300 bg-rose-50 px-3 py-2 text-sm text-rose-900 dark:border-rose-900 dark:bg-rose-950/40 dark:text-rose-200">
            <TriangleAlert className="mt-0.5 h-4 w-4 shrink-0" aria-hidden="true" />
            <InlineCode text={notice} />
          </div>
        )}

        <p className="border-t border-zinc-200 px-4 py-2.5 text-xs text-zinc-500 dark:border-zinc-800 dark:text-zinc-400">
          {busy
            ? 'Cloning… this can take a moment for large repos.'
            : "Pick a project — you'll choose where to clone it next."}
        </p>
      </div>
    </Modal>
  );
}
