// The project window's bottom line: the page's draft state and last commit, the branch
// and how it stands with its upstream, the commit history, and sync.
import { useEffect, useRef, useState } from 'react';
import { ArrowDown, ArrowUp, Check, CloudUpload, GitBranch, RefreshCw } from 'lucide-react';
import { invoke } from '../../platform/bridge';
import type { CommitRecord, DocEntry } from '../../platform/types';
import { useWindowCommands } from '../../ui/commands';
import { DraftPill } from '../../ui/DraftPill';
import { useKeys } from '../../ui/keymap';
import { useRequests } from '../../ui/requests';
import { useStore } from '../../ui/store';
import type { Workspace } from '../controller';
import { gitStatus, STATUS_DOT } from '../gitStatus';
import type { WorkspaceState } from '../state';
import type { SyncFlows } from '../sync/flows';
import { PublishDialog } from '../sync/PublishDialog';
import { commitDate, plural, syncToast } from '../sync/syncResult';
import { HistoryPanel, type HistoryScope } from './HistoryPanel';

interface Props {
  workspace: Workspace;
  projectRoot: string;
  entry: DocEntry | undefined;
  hasDraft: boolean;
  flows: SyncFlows;
}

const selectGit = (s: WorkspaceState) => s.statuses;
const selectLastCommit = (s: WorkspaceState) => s.lastCommit;
const selectSync = (s: WorkspaceState) => s.sync;
const selectChanged = (s: WorkspaceState) => s.changed;
const selectInConflict = (s: WorkspaceState) => s.conflicts !== null;

/** Why publishing waits while files are in conflict. */
export const PUBLISH_BLOCKED = 'Resolve the conflicting files first — publishing now would commit the conflict markers';

const SECTION =
  'focus-ring flex min-w-0 items-center gap-1.5 rounded px-1.5 py-0.5 hover:bg-zinc-200/70 disabled:cursor-default disabled:hover:bg-transparent dark:hover:bg-zinc-800';

export function StatusBar({ workspace, projectRoot, entry, hasDraft, flows }: Props) {
  const statuses = useStore(workspace.store, selectGit);
  const lastCommit = useStore(workspace.store, selectLastCommit);
  const sync = useStore(workspace.store, selectSync);
  const [history, setHistory] = useState<HistoryScope | null>(null);
  // The page's last commit with the page it is of: another page's shows nothing.
  const [answer, setAnswer] = useState<{ path: string; commit: CommitRecord | null } | null>(null);
  const [syncing, setSyncing] = useState(false);
  const changed = useStore(workspace.store, selectChanged);
  const inConflict = useStore(workspace.store, selectInConflict);
  const [publishing, setPublishing] = useState(false);
  const ahead = sync?.ahead ?? 0;
  const canPublish = changed.length > 0 || ahead > 0;
  const bar = useRef<HTMLDivElement>(null);
  const requests = useRequests();
  const pagePath = entry && !entry.is_dir ? entry.rel_path : null;
  const pageCommit = answer && answer.path === pagePath ? answer.commit : null;

  // The page's last commit; an answer for a page left meanwhile is dropped.
  useEffect(() => {
    const current = requests.latest();
    if (pagePath === null) return;
    invoke('git_last_commit', { projectRoot, relPath: pagePath }).then(
      (commit) => current() && setAnswer({ path: pagePath, commit }),
      () => {},
    );
  }, [projectRoot, pagePath, lastCommit, requests]);

  const toggle = (scope: HistoryScope) => setHistory((open) => (open === scope ? null : scope));

  const runSync = async () => {
    if (syncing) return;
    setSyncing(true);
    const { kind, message } = syncToast(await workspace.refreshSync(true));
    setSyncing(false);
    workspace.showToast(kind, message);
  };
  const openPublish = () => {
    if (!canPublish) return;
    if (inConflict) workspace.showToast('info', PUBLISH_BLOCKED);
    else setPublishing(true);
  };
  useWindowCommands({ sync: () => void runSync(), publish: openPublish });

  useKeys('view', { Escape: () => setHistory(null) }, history !== null);
  useEffect(() => {
    if (history === null) return;
    const outside = (e: PointerEvent) => {
      if (e.target instanceof Node && !bar.current?.contains(e.target)) setHistory(null);
    };
    window.addEventListener('pointerdown', outside, true);
    return () => window.removeEventListener('pointerdown', outside, true);
  }, [history]);

  const code = pagePath === null ? undefined : statuses.get(pagePath);
  const pageStatus = code === undefined ? null : gitStatus(code);

  return (
    <div ref={bar} className="relative shrink-0">
      {history && (
        <HistoryPanel
          projectRoot={projectRoot}
          pagePath={pagePath}
          scope={history}
          onScope={setHistory}
          onClose={() => setHistory(null)}
        />
      )}
      <footer
        aria-label="Status bar"
        className="flex h-7 items-center gap-2 border-t border-zinc-200 px-2 text-xs text-zinc-700 dark:border-zinc-800 dark:text-zinc-300"
      >
        <button
          type="button"
          className={`${SECTION} flex-1`}
          disabled={pagePath === null || pageCommit === null}
          title={pagePath === null ? 'No doc selected' : "Show this file's history"}
          aria-expanded={history === 'file'}
          onClick={() => toggle('file')}
        >
          {hasDraft && <DraftPill className="px-1.5" />}
          {pageStatus && (
            <span
              role="img"
              aria-label={pageStatus.label}
              className={`h-2 w-2 shrink-0 rounded-full ${STATUS_DOT[pageStatus.kind]}`}
            />
          )}
          {pagePath === null ? (
            <span>No doc selected</span>
          ) : (
            pageCommit && (
              <span className="min-w-0 truncate">
                <code>{pageCommit.short_sha}</code> {pageCommit.message}
                <span className="hidden md:inline"> · {pageCommit.author}</span> · {commitDate(pageCommit.date)}
              </span>
            )
          )}
        </button>
        <button
          type="button"
          className={SECTION}
          disabled={lastCommit === null}
          title={sync?.upstream ? `${sync.branch} ⇄ ${sync.upstream}` : 'Show project history'}
          aria-expanded={history === 'project'}
          onClick={() => toggle('project')}
        >
          <GitBranch className="h-3.5 w-3.5 shrink-0" aria-hidden="true" />
          {sync ? (
            <>
              <span className="max-w-[120px] truncate">{sync.branch}</span>
              {!sync.upstream ? (
                <span className="text-zinc-600 dark:text-zinc-400">no upstream</span>
              ) : sync.behind === 0 && sync.ahead === 0 ? (
                <span role="img" aria-label="Up to date with upstream" title="Up to date with upstream">
                  <Check className="h-3.5 w-3.5 text-emerald-700 dark:text-emerald-400" aria-hidden="true" />
                </span>
              ) : (
                <>
                  {sync.behind > 0 && (
                    <span className="inline-flex items-center" title={`${sync.behind} commit(s) behind — pull needed`}>
                      <ArrowDown className="h-3.5 w-3.5" aria-hidden="true" />
                      {sync.behind}
                    </span>
                  )}
                  {sync.ahead > 0 && (
                    <span className="inline-flex items-center" title={`${sync.ahead} commit(s) ahead — unpushed`}>
                      <ArrowUp className="h-3.5 w-3.5" aria-hidden="true" />
                      {sync.ahead}
                    </span>
                  )}
                </>
              )}
            </>
          ) : (
            <span>{lastCommit?.short_sha ?? '—'}</span>
          )}
        </button>
        {canPublish && (
          <button
            type="button"
            disabled={inConflict}
            title={
              inConflict
                ? PUBLISH_BLOCKED
                : changed.length > 0
                  ? `Save ${plural(changed.length, 'change')} to cloud`
                  : `Push ${plural(ahead, 'commit')} to cloud`
            }
            onClick={openPublish}
            className="focus-ring inline-flex items-center gap-1 rounded bg-sky-700 px-2 py-0.5 font-medium text-white hover:bg-sky-800 disabled:cursor-not-allowed disabled:opacity-60 dark:bg-sky-400 dark:text-zinc-950 dark:hover:bg-sky-300"
          >
            <CloudUpload className="h-3.5 w-3.5" aria-hidden="true" />
            {changed.length > 0 ? `Publish ${changed.length}` : `Push ${ahead}`}
          </button>
        )}
        <button
          type="button"
          aria-label="Sync with remote"
          title={syncing ? 'Syncing…' : sync?.fetch_error ? `Last sync failed: ${sync.fetch_error}` : 'Sync'}
          onClick={() => void runSync()}
          className="focus-ring rounded p-1 hover:bg-zinc-200/70 dark:hover:bg-zinc-800"
        >
          <RefreshCw className={`h-3.5 w-3.5 ${syncing ? 'motion-safe:animate-spin' : ''}`} aria-hidden="true" />
        </button>
      </footer>
      {publishing && (
        <PublishDialog
          changed={changed}
          ahead={ahead}
          upstream={Boolean(sync?.upstream)}
          flows={flows}
          onClose={() => setPublishing(false)}
        />
      )}
    </div>
  );
}
