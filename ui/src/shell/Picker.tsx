import { useEffect, useRef, useState } from 'react';
import { BookOpenText, FolderOpen, TriangleAlert } from 'lucide-react';
import { listen } from '../lib/bridge';
import {
  initDocs,
  openProjectWindow,
  pushRecent,
  validateProject,
} from '../lib/commands';
import { openFolderDialog } from '../lib/shell';
import { Spinner } from '../lib/Spinner';
import type { ProjectInfo, ProjectWindowReady } from '../lib/types';
import { APP_TITLE } from '../lib/settings';
import { ThemeToggle } from './ThemeToggle';

type Notice = 'not-a-project' | { text: string };

const OPENING_TIMEOUT_MS = 5_000;

/** Start view: open a local project folder. */
export function Picker() {
  const [notice, setNotice] = useState<Notice | null>(null);
  const [initOffer, setInitOffer] = useState<ProjectInfo | null>(null);
  const [initialising, setInitialising] = useState(false);
  const [choosing, setChoosing] = useState(false);
  const [opening, setOpening] = useState<string | null>(null);
  const openingTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  useEffect(
    () =>
      listen<ProjectWindowReady>('project-window:ready', (payload) => {
        setOpening((current) => (payload?.path && payload.path === current ? null : current));
      }),
    [],
  );
  useEffect(() => () => clearTimeout(openingTimer.current), []);

  const open = async (project: ProjectInfo) => {
    setOpening(project.root);
    clearTimeout(openingTimer.current);
    openingTimer.current = setTimeout(() => setOpening(null), OPENING_TIMEOUT_MS);
    await pushRecent({
      path: project.root,
      display_name: project.display_name,
      last_opened_at: new Date().toISOString(),
      pinned: false,
    }).catch(() => {});
    try {
      const info = await openProjectWindow(project.root);
      if (info.was_existing) setOpening(null);
    } catch (e) {
      setOpening(null);
      setNotice({ text: `Couldn't open project window: ${String(e)}` });
    }
  };

  const chooseFolder = async () => {
    setNotice(null);
    setChoosing(true);
    try {
      const path = await openFolderDialog();
      if (!path) return;
      const project = await validateProject(path);
      if (!project) {
        setNotice('not-a-project');
      } else if (!project.has_docs) {
        setInitOffer(project);
      } else {
        setInitOffer(null);
        await open(project);
      }
    } catch (e) {
      setNotice({ text: String(e) });
    } finally {
      setChoosing(false);
    }
  };

  const initialise = async () => {
    if (!initOffer) return;
    setInitialising(true);
    try {
      const project = await initDocs(initOffer.root);
      setInitOffer(null);
      await open(project);
    } catch (e) {
      setNotice({ text: `Couldn't initialize docs: ${String(e)}` });
    } finally {
      setInitialising(false);
    }
  };

  return (
    <div className="flex h-full flex-col">
      <header className="flex h-11 shrink-0 items-center justify-between border-b border-zinc-200 pr-2 pl-[var(--traffic-light-w)] dark:border-zinc-800">
        <span className="text-sm font-semibold">{APP_TITLE}</span>
        <ThemeToggle />
      </header>

      <main className="flex-1 overflow-y-auto">
        <div className="mx-auto flex max-w-3xl flex-col gap-6 px-6 py-12">
          <div className="flex flex-col items-center gap-3 text-center">
            <div className="flex h-14 w-14 items-center justify-center rounded-2xl bg-sky-500/10 text-sky-600 dark:text-sky-400">
              <BookOpenText className="h-8 w-8" aria-hidden="true" />
            </div>
            <h1 className="text-2xl font-semibold tracking-tight">{APP_TITLE}</h1>
            <p className="text-sm text-zinc-600 dark:text-zinc-400">
              Open a project folder to browse its <code>.project/docs/</code> tree.
            </p>
          </div>

          <button
            type="button"
            onClick={() => void chooseFolder()}
            disabled={choosing}
            className="focus-ring group flex items-center gap-4 rounded-xl border border-zinc-200 bg-white p-5 text-left shadow-sm transition-colors hover:border-sky-400 hover:bg-sky-50/50 disabled:opacity-60 dark:border-zinc-800 dark:bg-zinc-900 dark:hover:border-sky-500 dark:hover:bg-sky-950/30"
          >
            <span className="flex h-10 w-10 shrink-0 items-center justify-center rounded-lg bg-zinc-100 text-zinc-600 group-hover:text-sky-600 dark:bg-zinc-800 dark:text-zinc-300 dark:group-hover:text-sky-400">
              {opening ? <Spinner className="h-5 w-5" /> : <FolderOpen className="h-5 w-5" aria-hidden="true" />}
            </span>
            <span className="flex flex-col gap-1">
              <span className="font-medium">Open folder…</span>
              <span className="text-sm text-zinc-500 dark:text-zinc-400">
                A local clone with <code>.git</code> and <code>.project/</code>.
              </span>
            </span>
          </button>

          {initOffer && (
            <section
              aria-label="Initialize docs"
              className="rounded-xl border border-sky-200 bg-sky-50 p-4 text-sm dark:border-sky-900 dark:bg-sky-950/40"
            >
              <p>
                Opened <span className="font-mono">{initOffer.display_name}</span>, but there's no
                docs yet.
              </p>
              <p className="mt-1 text-zinc-600 dark:text-zinc-400">
                We can create <code>.project/docs/</code> with an empty <code>index.md</code> so
                you can start writing right away.
              </p>
              <div className="mt-3 flex gap-2">
                <button
                  type="button"
                  onClick={() => void initialise()}
                  disabled={initialising}
                  className="focus-ring inline-flex items-center gap-2 rounded-md bg-sky-600 px-3 py-1.5 font-medium text-white hover:bg-sky-500 disabled:opacity-60"
                >
                  {initialising && <Spinner />}
                  Initialize docs
                </button>
                <button
                  type="button"
                  onClick={() => setInitOffer(null)}
                  disabled={initialising}
                  className="focus-ring rounded-md px-3 py-1.5 font-medium text-zinc-700 hover:bg-zinc-200/70 disabled:opacity-60 dark:text-zinc-300 dark:hover:bg-zinc-800"
                >
                  Not now
                </button>
              </div>
            </section>
          )}

          {notice && (
            <div
              role="alert"
              className="flex items-start gap-2 rounded-lg border border-amber-300 bg-amber-50 px-3 py-2 text-sm text-amber-900 dark:border-amber-800 dark:bg-amber-950/40 dark:text-amber-200"
            >
              <TriangleAlert className="mt-0.5 h-4 w-4 shrink-0" aria-hidden="true" />
              {notice === 'not-a-project' ? (
                <span>
                  Not a Tolvarine project — folder must be inside a git working tree and contain a{' '}
                  <code>.project/</code> directory.
                </span>
              ) : (
                <span className="break-words">{notice.text}</span>
              )}
            </div>
          )}
        </div>
      </main>
    </div>
  );
}
