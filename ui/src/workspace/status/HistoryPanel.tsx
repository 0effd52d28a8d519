import { useEffect, useState } from 'react';
import { X } from 'lucide-react';
import { invoke } from '../../platform/bridge';
import type { CommitRecord } from '../../platform/types';
import { useRequests } from '../../ui/requests';
import { commitDate } from '../sync/syncResult';

export type HistoryScope = 'file' | 'project';

interface Props {
  projectRoot: string;
  /** The selected page, null without one. */
  pagePath: string | null;
  scope: HistoryScope;
  onScope: (scope: HistoryScope) => void;
  onClose: () => void;
}

const LIMIT = 30;

/** The commits of the page or of the project, in a panel above the status bar. */
export function HistoryPanel({ projectRoot, pagePath, scope, onScope, onClose }: Props) {
  const requests = useRequests();
  const relPath = scope === 'file' ? pagePath : null;
  // The list with what it is the history of: another scope's list shows as loading.
  const [answer, setAnswer] = useState<{ relPath: string | null; commits: CommitRecord[] } | null>(null);
  const commits = answer && answer.relPath === relPath ? answer.commits : null;

  useEffect(() => {
    const current = requests.latest();
    invoke('git_log', { projectRoot, relPath, limit: LIMIT }).then(
      (list) => current() && setAnswer({ relPath, commits: list }),
      () => current() && setAnswer({ relPath, commits: [] }),
    );
  }, [projectRoot, relPath, requests]);

  const scopeButton = (id: HistoryScope, label: string, title?: string) => (
    <button
      type="button"
      aria-pressed={scope === id}
      disabled={id === 'file' && pagePath === null}
      title={title}
      onClick={() => onScope(id)}
      className={`focus-ring rounded-md px-2 py-0.5 text-xs font-medium disabled:cursor-not-allowed disabled:opacity-50 ${
        scope === id ? 'bg-zinc-900 text-white dark:bg-zinc-100 dark:text-zinc-900' : 'text-zinc-700 hover:bg-zinc-200/70 dark:text-zinc-300 dark:hover:bg-zinc-800'
      }`}
    >
      {label}
    </button>
  );

  return (
    <section
      aria-labelledby="history-title"
      className="absolute inset-x-0 bottom-full flex h-80 flex-col border-t border-zinc-200 bg-white shadow-lg motion-safe:animate-[history-up_0.2s_ease-out] dark:border-zinc-800 dark:bg-zinc-900"
    >
      <header className="flex items-center gap-2 border-b border-zinc-200 px-3 py-2 dark:border-zinc-800">
        <h2 id="history-title" className="text-sm font-semibold">
          Commit history
        </h2>
        <div className="flex gap-1">
          {scopeButton('file', 'This file', pagePath ?? 'Open a doc to see its history')}
          {scopeButton('project', 'Project')}
        </div>
        <button
          type="button"
          aria-label="Close history"
          onClick={onClose}
          className="focus-ring ml-auto rounded-md p-1 text-zinc-600 hover:bg-zinc-200/70 dark:text-zinc-400 dark:hover:bg-zinc-800"
        >
          <X className="h-4 w-4" aria-hidden="true" />
        </button>
      </header>
      <div className="min-h-0 flex-1 overflow-y-auto">
        {commits === null ? (
          <p role="status" className="p-3 text-sm text-zinc-600 dark:text-zinc-400">
            Loading…
          </p>
        ) : commits.length === 0 ? (
          <p className="p-3 text-sm text-zinc-600 dark:text-zinc-400">No history</p>
        ) : (
          <ul>
            {commits.map((c) => (
              <li
                key={c.sha}
                title={`${c.author} · ${new Date(c.date).toLocaleString()}`}
                className="flex items-baseline gap-3 px-3 py-1.5 text-sm odd:bg-zinc-50 dark:odd:bg-zinc-800/40"
              >
                <code className="shrink-0 text-xs text-zinc-600 dark:text-zinc-400">{c.short_sha}</code>
                <span className="min-w-0 flex-1 truncate">{c.message}</span>
                <span className="max-w-[140px] shrink-0 truncate text-xs text-zinc-600 dark:text-zinc-400">{c.author}</span>
                <span className="shrink-0 text-xs text-zinc-600 dark:text-zinc-400">{commitDate(c.date)}</span>
              </li>
            ))}
          </ul>
        )}
      </div>
    </section>
  );
}
