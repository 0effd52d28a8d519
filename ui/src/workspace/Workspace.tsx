import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { ArrowLeft } from 'lucide-react';
import { invoke } from '../platform/bridge';
import type { DocEntry } from '../platform/contract';
import type { ProjectInfo } from '../platform/types';
import { afterTwoFrames } from '../platform/frames';
import { createImportsResolver } from '../read-view/imports';
import { ReadView, scrollToAnchor } from '../read-view/ReadView';
import { useRequests } from '../ui/requests';
import { ThemeToggle } from '../ui/ThemeToggle';
import { firstPage, neighbours } from './pages';

export interface WorkspaceProps {
  project: ProjectInfo;
  /** Leave the project (after any unsaved-changes check). */
  onLeave: () => void;
  /** Reports the page title for the window title ("• " prefix while unsaved). */
  onPageTitle: (title: string | null) => void;
  /** Called once, after the workspace has first painted. */
  onFirstPaint: () => void;
}

interface Shown {
  relPath: string;
  text: string;
  /** Scrolled to once shown, instead of the top. */
  fragment?: string;
}

/** The project view for now: the project's first page in the read view, and the pages its links lead to. */
export function Workspace({ project, onLeave, onPageTitle, onFirstPaint }: WorkspaceProps) {
  const root = project.root;
  const [docs, setDocs] = useState<DocEntry[] | null>(null);
  const [shown, setShown] = useState<Shown | null>(null);
  const resolver = useMemo(() => createImportsResolver(root), [root]);
  const requests = useRequests();
  const scroller = useRef<HTMLElement>(null);

  const open = useCallback(
    (relPath: string, fragment?: string) => {
      const current = requests.latest();
      invoke('read_doc', { projectRoot: root, relPath })
        .catch((e: unknown) => `> Failed to read ${relPath}: ${String(e)}`)
        .then((text) => current() && setShown({ relPath, text, fragment }));
    },
    [root, requests],
  );

  useEffect(() => {
    const current = requests.concurrent();
    invoke('list_docs', { projectRoot: root })
      .catch(() => [])
      .then((entries) => {
        if (!current()) return;
        setDocs(entries);
        const first = firstPage(entries);
        if (first) open(first.rel_path);
      });
  }, [root, requests, open]);

  const entry = docs?.find((d) => d.rel_path === shown?.relPath) ?? null;
  useEffect(() => onPageTitle(entry?.title ?? null), [entry, onPageTitle]);

  // Once the page has painted: its fragment, or the top.
  useEffect(() => {
    if (!shown) return;
    return afterTwoFrames(() => {
      if (!shown.fragment || !scrollToAnchor(shown.fragment)) scroller.current?.scrollTo(0, 0);
    });
  }, [shown]);

  const ready = docs !== null && (shown !== null || firstPage(docs) === null);
  const painted = useRef(false);
  useEffect(() => {
    if (!ready || painted.current) return;
    painted.current = true;
    return afterTwoFrames(onFirstPaint);
  }, [ready, onFirstPaint]);

  const { prev, next } = shown && docs ? neighbours(docs, shown.relPath) : { prev: null, next: null };

  return (
    <div className="flex h-full flex-col">
      <header className="flex h-11 shrink-0 items-center gap-2 border-b border-zinc-200 pr-2 pl-[var(--traffic-light-w)] dark:border-zinc-800">
        <button
          type="button"
          onClick={onLeave}
          className="focus-ring inline-flex items-center gap-1 rounded-md px-2 py-1 text-sm text-zinc-600 hover:bg-zinc-200/70 hover:text-zinc-900 dark:text-zinc-400 dark:hover:bg-zinc-800 dark:hover:text-zinc-100"
        >
          <ArrowLeft className="h-4 w-4" aria-hidden="true" />
          Projects
        </button>
        <span className="truncate text-sm font-medium" title={project.root}>
          {project.display_name}
        </span>
        <div className="ml-auto">
          <ThemeToggle />
        </div>
      </header>
      <main ref={scroller} className="min-h-0 flex-1 overflow-y-auto">
        {shown && entry ? (
          <ReadView
            projectRoot={root}
            docRelPath={shown.relPath}
            title={entry.title}
            body={shown.text}
            isDraft={false}
            prev={prev}
            next={next}
            onNavigate={open}
            vimoraResolver={resolver}
          />
        ) : (
          docs !== null && <p className="p-8 text-sm text-zinc-500 dark:text-zinc-400">Pick a doc on the left.</p>
        )}
      </main>
    </div>
  );
}
