import { useCallback, useEffect, useRef, useState, type ReactNode } from 'react';
import { CloudDownload, FolderOpen, Pin, TriangleAlert } from 'lucide-react';
import { listen } from '../platform/bridge';
import {
  initDocs,
  openProjectWindow,
  pushRecent,
  removeRecent,
  setPinned,
  validateProject,
} from '../platform/commands';
import { APP_TITLE } from '../platform/settings';
import { openFolderDialog } from '../platform/shell';
import { Button } from '../ui/Button';
import { Spinner } from '../ui/Spinner';
import type { ProjectInfo, RecentEntry } from '../platform/types';
import { CliInstallDialog } from './CliInstallDialog';
import { AccountStrip } from './picker/AccountStrip';
import { CloudDialog } from './picker/CloudDialog';
import { InlineCode } from './picker/InlineCode';
import { Logo } from './picker/Logo';
import { PinnedCard } from './picker/PinnedCard';
import { RecentRow } from './picker/RecentRow';
import { useAccount } from './picker/useAccount';
import { useRecents } from './picker/useRecents';
import { ThemeToggle } from '../ui/ThemeToggle';
import { useWindowCommands } from '../ui/commands';

/** An opening indicator never outlives this, even without a ready event. */
export const OPENING_TIMEOUT_MS = 5_000;

export const NOT_A_PROJECT =
  'Not a Tolvarine project — folder must be inside a git working tree and contain a `.project/` directory.';

type Source = 'folder' | 'clone';

interface InitOffer {
  root: string;
  displayName: string;
  source: Source;
}

/** Start view: open a local, recent or cloud project. */
export function Picker() {
  const [notice, setNotice] = useState<string | null>(null);
  const [initOffer, setInitOffer] = useState<InitOffer | null>(null);
  const [initialising, setInitialising] = useState(false);
  const [opening, setOpening] = useState<string | null>(null);
  const [installOpen, setInstallOpen] = useState(false);
  const [cloudOpen, setCloudOpen] = useState(false);
  const openingTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const choosingFolder = useRef(false);
  // Its "Install" button is gone once the CLI is installed; focus returns to what replaced it.
  const accountArea = useRef<HTMLDivElement>(null);

  const { recents, statuses, adopt } = useRecents();
  const { account, polling, signIn, cancelSignIn, signOut, refresh } = useAccount(setNotice);

  const clearOpening = useCallback((root: string) => {
    setOpening((current) => (current === root ? null : current));
  }, []);

  useEffect(() => () => clearTimeout(openingTimer.current), []);

  useEffect(
    () =>
      listen('project-window:ready', (payload) => {
        if (typeof payload?.path === 'string') clearOpening(payload.path);
      }),
    [clearOpening],
  );

  const open = useCallback(
    async (project: ProjectInfo) => {
      const { root } = project;
      setOpening(root);
      clearTimeout(openingTimer.current);
      openingTimer.current = setTimeout(() => clearOpening(root), OPENING_TIMEOUT_MS);
      await adopt(
        pushRecent({
          path: root,
          display_name: project.display_name,
          last_opened_at: new Date().toISOString(),
          pinned: false,
        }),
      );
      try {
        const info = await openProjectWindow(root);
        if (info.was_existing) clearOpening(root);
      } catch (e) {
        clearOpening(root);
        setNotice(`Couldn't open project window: ${String(e)}`);
      }
    },
    [adopt, clearOpening],
  );

  /** A folder the user chose (or cloned): open it, or offer to create its docs. */
  const check = useCallback(
    async (path: string, source: Source) => {
      let project: ProjectInfo | null;
      try {
        project = await validateProject(path);
      } catch (e) {
        setNotice(String(e));
        return;
      }
      if (!project) {
        setNotice(NOT_A_PROJECT);
      } else if (!project.has_docs) {
        setInitOffer({ root: project.root, displayName: project.display_name, source });
      } else {
        await open(project);
      }
    },
    [open],
  );

  const openFolder = async () => {
    if (choosingFolder.current) return;
    choosingFolder.current = true;
    setNotice(null);
    try {
      const path = await openFolderDialog();
      if (path) await check(path, 'folder');
    } catch (e) {
      setNotice(String(e));
    } finally {
      choosingFolder.current = false;
    }
  };

  const openRecent = async (entry: RecentEntry) => {
    setNotice(null);
    // A failed check proves nothing about the folder, so it keeps the entry.
    const stillValid = validateProject(entry.path).then(
      (info) => info?.has_docs === true,
      () => true,
    );
    await open({ root: entry.path, display_name: entry.display_name, has_docs: true });
    if (!(await stillValid)) await adopt(removeRecent(entry.path));
  };

  const initialise = async () => {
    if (!initOffer || initialising) return;
    setInitialising(true);
    try {
      const project = await initDocs(initOffer.root);
      setInitOffer(null);
      await open(project);
    } catch (e) {
      setNotice(`Couldn't initialize docs: ${String(e)}`);
    } finally {
      setInitialising(false);
    }
  };

  const openCloud = useCallback(() => {
    setNotice(null);
    setCloudOpen(true);
  }, []);

  useWindowCommands({ 'open-cloud': openCloud });

  const onCloned = useCallback(
    (path: string) => {
      setCloudOpen(false);
      void check(path, 'clone');
    },
    [check],
  );

  const loggedIn = account?.status === 'logged_in';
  const pinned = recents.filter((r) => r.pinned);
  const unpinned = recents.filter((r) => !r.pinned);

  return (
    <div className="flex h-full flex-col">
      <header
        data-drag-region
        className="flex h-11 shrink-0 items-center justify-between border-b border-zinc-200 pr-2 pl-[var(--traffic-light-w)] select-none dark:border-zinc-800"
      >
        <span className="text-sm font-medium text-zinc-700 dark:text-zinc-300">{APP_TITLE}</span>
        <ThemeToggle />
      </header>

      <main className="flex-1 overflow-y-auto">
        <div className="mx-auto flex w-full max-w-3xl flex-col gap-5 px-5 py-10 sm:px-6">
          <div className="mb-2 flex flex-col items-center gap-3 text-center">
            <Logo />
            <h1 className="text-2xl font-semibold tracking-tight">{APP_TITLE}</h1>
            <p className="text-sm text-zinc-600 dark:text-zinc-400">
              Open a project folder to browse its <code>.project/docs/</code> tree.
            </p>
          </div>

          <div ref={accountArea}>
            <AccountStrip
            account={account}
            polling={polling}
            onSignIn={() => void signIn()}
            onCancelSignIn={cancelSignIn}
            onSignOut={() => void signOut()}
            onInstall={() => setInstallOpen(true)}
            />
          </div>

          <div className="grid gap-3 sm:grid-cols-2">
            <BigButton
              icon={<FolderOpen className="h-5 w-5" aria-hidden="true" />}
              title="Open folder…"
              onClick={() => void openFolder()}
            >
              A local clone with <code>.git</code> and <code>.project/</code>.
            </BigButton>
            <BigButton
              icon={<CloudDownload className="h-5 w-5" aria-hidden="true" />}
              title="Open from cloud…"
              tooltip={loggedIn ? 'Browse projects from Tolvarine Cloud' : 'Sign in to browse cloud projects'}
              disabledReason={loggedIn ? undefined : 'Sign in to browse cloud projects'}
              onClick={openCloud}
            >
              Clone a project from Tolvarine Cloud.
            </BigButton>
          </div>

          {initOffer && (
            <section
              aria-label="Initialize docs"
              className="rounded-xl border border-sky-200 bg-sky-50 p-4 text-sm dark:border-sky-900/70 dark:bg-sky-950/30"
            >
              <p className="font-medium">
                {initOffer.source === 'clone' ? 'Cloned' : 'Opened'}{' '}
                <span className="font-mono">{initOffer.displayName}</span>, but there's no docs yet.
              </p>
              <p className="mt-1 text-zinc-600 dark:text-zinc-400">
                We can create <code>.project/docs/</code> with an empty <code>index.md</code> so you
                can start writing right away.
              </p>
              <div className="mt-3 flex flex-wrap gap-2">
                <Button variant="primary" onClick={() => void initialise()} disabled={initialising}>
                  {initialising && <Spinner />}
                  Initialize docs
                </Button>
                <Button variant="ghost" onClick={() => setInitOffer(null)} disabled={initialising}>
                  Not now
                </Button>
              </div>
            </section>
          )}

          {notice && (
            <div
              role="alert"
              className="flex items-start gap-2 rounded-lg border border-amber-300 bg-amber-50 px-3 py-2 text-sm text-amber-900 dark:border-amber-800/70 dark:bg-amber-950/40 dark:text-amber-200"
            >
              <TriangleAlert className="mt-0.5 h-4 w-4 shrink-0" aria-hidden="true" />
              <InlineCode text={notice} />
            </div>
          )}

          {pinned.length > 0 && (
            <section aria-labelledby="picker-pinned" className="flex flex-col gap-2">
              <SectionHeading id="picker-pinned">
                <Pin className="h-3.5 w-3.5" aria-hidden="true" />
                Pinned
              </SectionHeading>
              <ul className="grid gap-3 sm:grid-cols-2 lg:grid-cols-3">
                {pinned.map((entry) => (
                  <PinnedCard
                    key={entry.path}
                    entry={entry}
                    status={statuses.get(entry.path)}
                    opening={opening === entry.path}
                    onOpen={() => void openRecent(entry)}
                    onUnpin={() => void adopt(setPinned(entry.path, !entry.pinned))}
                  />
                ))}
              </ul>
            </section>
          )}

          {unpinned.length > 0 && (
            <section aria-labelledby="picker-recent" className="flex flex-col gap-2">
              <SectionHeading id="picker-recent">Recent</SectionHeading>
              <ul className="-mx-3 flex flex-col">
                {unpinned.map((entry) => (
                  <RecentRow
                    key={entry.path}
                    entry={entry}
                    status={statuses.get(entry.path)}
                    opening={opening === entry.path}
                    onOpen={() => void openRecent(entry)}
                    onPin={() => void adopt(setPinned(entry.path, !entry.pinned))}
                    onRemove={() => void adopt(removeRecent(entry.path))}
                  />
                ))}
              </ul>
            </section>
          )}
        </div>
      </main>

      <CliInstallDialog
        open={installOpen}
        fallbackFocus={accountArea}
        onClose={() => setInstallOpen(false)}
        onInstalled={refresh}
      />
      {cloudOpen && (
        <CloudDialog
          notice={notice}
          onClose={() => setCloudOpen(false)}
          onLoadFailed={(error) => {
            setNotice(`Couldn't load cloud projects: ${error}`);
            setCloudOpen(false);
          }}
          onCloned={onCloned}
          onCloneFailed={(error) => setNotice(`Clone failed: ${error}`)}
        />
      )}
    </div>
  );
}

function SectionHeading({ id, children }: { id: string; children: ReactNode }) {
  return (
    <h2
      id={id}
      className="flex items-center gap-1.5 text-xs font-semibold tracking-wide text-zinc-500 uppercase dark:text-zinc-400"
    >
      {children}
    </h2>
  );
}

interface BigButtonProps {
  icon: ReactNode;
  title: string;
  tooltip?: string;
  /** Disables the button and says why in its text, not only in the tooltip. */
  disabledReason?: string;
  onClick: () => void;
  children: ReactNode;
}

function BigButton({ icon, title, tooltip, disabledReason, onClick, children }: BigButtonProps) {
  const disabled = disabledReason !== undefined;
  return (
    <button
      type="button"
      title={tooltip}
      disabled={disabled}
      onClick={onClick}
      className="focus-ring group flex items-center gap-4 rounded-xl border border-zinc-200 bg-white p-4 text-left shadow-sm transition-colors enabled:hover:border-sky-400 enabled:hover:bg-sky-50/60 disabled:cursor-not-allowed disabled:bg-zinc-50 dark:border-zinc-800 dark:bg-zinc-900 dark:enabled:hover:border-sky-500/70 dark:enabled:hover:bg-sky-950/30 dark:disabled:bg-zinc-900/60"
    >
      <span className="flex h-10 w-10 shrink-0 items-center justify-center rounded-lg bg-sky-500/10 text-sky-700 transition-colors group-enabled:group-hover:bg-sky-500/15 group-disabled:bg-zinc-500/10 group-disabled:text-zinc-500 dark:text-sky-400 dark:group-disabled:text-zinc-400">
        {icon}
      </span>
      <span className="flex min-w-0 flex-col gap-0.5">
        <span className="font-medium group-disabled:text-zinc-600 dark:group-disabled:text-zinc-300">{title}</span>
        <span className="text-sm text-zinc-600 dark:text-zinc-400">{children}</span>
        {disabled && <span className="text-sm font-medium text-amber-800 dark:text-amber-300">{disabledReason}</span>}
      </span>
    </button>
  );
}
