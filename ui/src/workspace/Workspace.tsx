import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type PointerEvent, type ReactNode } from 'react';
import { ArrowLeft, Eye, PanelLeftClose, PanelLeftOpen, PanelRightClose, PanelRightOpen, Pencil } from 'lucide-react';
import { invoke, listen } from '../platform/bridge';
import { afterTwoFrames } from '../platform/frames';
import { createNotifier } from '../platform/notifications';
import { closeWindow, setCloseGuard } from '../platform/shell';
import type { ProjectInfo } from '../platform/types';
import { createImportsResolver } from '../read-view/imports';
import { ReadView, scrollToAnchor } from '../read-view/ReadView';
import { useWindowCommands } from '../ui/commands';
import { useKeys } from '../ui/keymap';
import { lazyModule, useLazyModule } from '../ui/lazyModule';
import { useStore } from '../ui/store';
import { ThemeToggle } from '../ui/ThemeToggle';
import { Toast } from '../ui/Toast';
import { ConflictsDialog } from './conflicts/ConflictsDialog';
import { MergeBanner } from './conflicts/MergeBanner';
import { createConflictFlows } from './conflicts/resolve';
import { createWorkspace } from './controller';
import { FlavourSwitch } from './FlavourSwitch';
import { extractOutline } from './outline';
import { OutlinePanel } from './OutlinePanel';
import { OutsideChangeDialog } from './OutsideChangeDialog';
import { neighbours } from './pages';
import { clampSidebar, SIDEBAR_DEFAULT } from './prefs';
import { Sidebar } from './sidebar/Sidebar';
import { StatusBar } from './status/StatusBar';
import { countConflictHunks } from './roundtrip/conflictHunk';
import { currentText, editable, selectedEntry, type WorkspaceState } from './state';
import { createSyncFlows } from './sync/flows';
import { PullPrompt } from './sync/PullPrompt';
import { UnsavedDialog, type Destination } from './UnsavedDialog';
import { useWireframeRail } from './wireframe/useWireframeRail';
import { WireframeRail } from './wireframe/WireframeRail';

export interface WorkspaceProps {
  project: ProjectInfo;
  /** Leave the project (after any unsaved-changes check). */
  onLeave: () => void;
  /** Reports the page title for the window title ("• " prefix while unsaved). */
  onPageTitle: (title: string | null) => void;
  /** Called once, after the workspace has first painted. */
  onFirstPaint: () => void;
}

const RIGHT_PANEL = 240;
// The wireframe panels need a little more room than the page's properties.
const WIREFRAME_RAIL = 280;
// The editors, the properties panel and their libraries load when the user first edits.
const editorChunk = lazyModule(() => import('./editors/EditorPane'));
const whole = (s: WorkspaceState) => s;
const ignore = () => {};

/** The project window: page tree, the page read or edited, its outline, and the flows that guard drafts. */
export function Workspace({ project, onLeave, onPageTitle, onFirstPaint }: WorkspaceProps) {
  const root = project.root;
  const [workspace] = useState(() => createWorkspace(root));
  const [flows] = useState(() => {
    const notify = createNotifier(project.display_name);
    const conflicts = createConflictFlows(workspace, root, notify);
    return { conflicts, sync: createSyncFlows(workspace, conflicts, root, notify) };
  });
  const state = useStore(workspace.store, whole);
  const resolver = useMemo(() => createImportsResolver(root), [root]);
  const scroller = useRef<HTMLElement>(null);
  const scrolls = useRef(new Map<string, number>());
  const fragment = useRef<string | undefined>(undefined);
  const [unsaved, setUnsaved] = useState<Destination | null>(null);

  // Before the first paint: a hidden window's page paints rarely, and passive effects wait for a paint.
  useLayoutEffect(() => workspace.start(), [workspace]);
  // A change of the docs folder also empties the wireframe imports' cache of file texts.
  useEffect(() => listen('docs:changed', () => resolver.cache.clear()), [resolver]);

  const entry = selectedEntry(state);
  const text = currentText(state);
  const hasDraft = state.selected !== null && state.drafts.has(state.selected);
  const canEdit = editable(state);
  const outline = useMemo(
    () => (state.page?.status === 'ready' ? extractOutline(state.page.text) : []),
    [state.page],
  );
  const { prefs } = state;

  // Window title: the page's title, marked while it has a draft.
  useEffect(() => onPageTitle(entry ? `${hasDraft ? '• ' : ''}${entry.title}` : null), [entry, hasDraft, onPageTitle]);

  // First paint, once: the tree is there and the selected page (if any) has been read.
  const pageSettled = state.page === null || state.page.status !== 'loading';
  const painted = useRef(false);
  useEffect(() => {
    if (painted.current || state.loading || !pageSettled) return;
    painted.current = true;
    // A merge an earlier window left open is taken up again.
    void flows.conflicts.resume();
    return afterTwoFrames(onFirstPaint);
  }, [state.loading, pageSettled, onFirstPaint, flows]);

  // Each page read puts the middle area back where the user left that page, or at a link's fragment.
  const shownPath = state.page?.status === 'ready' || state.page?.status === 'failed' ? state.page.path : null;
  useEffect(() => {
    if (shownPath === null) return;
    return afterTwoFrames(() => {
      const target = fragment.current;
      fragment.current = undefined;
      if (target !== undefined && scrollToAnchor(target)) return;
      scroller.current?.scrollTo(0, scrolls.current.get(shownPath) ?? 0);
    });
  }, [shownPath]);

  const navigate = useCallback(
    (relPath: string, anchor?: string) => {
      if (relPath === workspace.store.getState().selected) {
        if (anchor !== undefined) scrollToAnchor(anchor);
        return;
      }
      fragment.current = anchor;
      workspace.select(relPath);
    },
    [workspace],
  );

  // Drafts hold the window open until the user decides (closing it asks first).
  const anyDrafts = state.drafts.size > 0;
  useEffect(() => {
    void setCloseGuard(anyDrafts).catch(ignore);
  }, [anyDrafts]);
  useEffect(() => listen('window:close-requested', () => setUnsaved('quit')), []);

  const leave = () => (anyDrafts ? setUnsaved('leave the project') : onLeave());
  const proceed = (destination: Destination) => {
    setUnsaved(null);
    if (destination === 'quit') void closeWindow().catch(ignore);
    else onLeave();
  };

  const toggleEditing = () => {
    if (canEdit || state.editing) workspace.store.dispatch({ type: 'toggle-editing' });
  };
  const toggleSidebar = () => workspace.setPrefs({ sidebarCollapsed: !prefs.sidebarCollapsed });
  const toggleRight = () => workspace.setPrefs({ tocCollapsed: !prefs.tocCollapsed });
  const save = () => void workspace.save();

  useKeys('view', {
    'Mod-e': toggleEditing,
    'Mod-s': save,
    'Mod-b': toggleSidebar,
    'Mod-j': toggleRight,
    'Mod-Shift-e': toggleEditing,
    'Mod-Shift-s': save,
    'Mod-Shift-b': toggleSidebar,
    'Mod-Shift-j': toggleRight,
  });
  useWindowCommands({
    save,
    'toggle-edit': toggleEditing,
    'toggle-sidebar': toggleSidebar,
    'toggle-toc': toggleRight,
    'reveal-in-finder': () =>
      void invoke('reveal_path', { path: `${root}/.project/docs` }).catch((e: unknown) =>
        workspace.showToast('error', `Couldn't open file manager: ${String(e)}`),
      ),
  });

  const editing = state.editing && canEdit;
  const editors = useLazyModule(editorChunk, editing);
  // Reading, the right panel holds the outline (none without headings); editing, the page's
  // properties, or the panels of the wireframe being edited.
  const rightShown = !prefs.tocCollapsed && entry !== undefined && (editing || outline.length > 0);
  const rail = useWireframeRail();
  const railShown = editing && prefs.flavour === 'rich' && rail.editorId !== null && !rail.railClosed;
  const rightWidth = railShown ? WIREFRAME_RAIL : RIGHT_PANEL;
  const panelMotion = state.panelsAnimate ? 'transition-[width] duration-300' : '';
  const { prev, next } = entry ? neighbours(state.docs, entry.rel_path) : { prev: null, next: null };
  const { conflicts } = state;
  const conflictPage =
    conflicts && entry && conflicts.files.includes(entry.rel_path) && !conflicts.wholeFiles.has(entry.rel_path) ? entry.rel_path : null;
  const hunksLeft = conflictPage !== null && text !== null ? countConflictHunks(text) : 0;

  return (
    <div className="flex h-full flex-col motion-safe:animate-[workspace-in_0.18s_ease-out]">
      <header
        data-drag-region
        className="flex h-11 shrink-0 items-center gap-2 border-b border-zinc-200 pr-2 pl-[var(--traffic-light-w)] dark:border-zinc-800"
      >
        <button type="button" onClick={leave} className={HEADER_TEXT_BUTTON}>
          <ArrowLeft className="h-4 w-4" aria-hidden="true" />
          Projects
        </button>
        <IconButton
          label="Toggle sidebar"
          title={prefs.sidebarCollapsed ? 'Show sidebar (⌘B)' : 'Hide sidebar (⌘B)'}
          onClick={toggleSidebar}
        >
          {prefs.sidebarCollapsed ? <PanelLeftOpen className="h-4 w-4" /> : <PanelLeftClose className="h-4 w-4" />}
        </IconButton>
        <div className="flex min-w-0 flex-1 items-center justify-center gap-3">
          <span className="min-w-0 truncate text-sm font-medium">{project.display_name}</span>
          {editing && entry && (
            <FlavourSwitch flavour={prefs.flavour} onFlavour={(flavour) => workspace.setPrefs({ flavour })} />
          )}
        </div>
        <span className="hidden max-w-[30%] truncate font-mono text-xs text-zinc-600 md:block dark:text-zinc-400" title={root}>
          {root}
        </span>
        <IconButton
          label="Toggle edit mode"
          title={!entry ? 'Open a doc to edit' : editing ? 'Switch to preview (⌘E)' : 'Edit doc (⌘E)'}
          disabled={!canEdit}
          onClick={toggleEditing}
        >
          {editing ? <Eye className="h-4 w-4" /> : <Pencil className="h-4 w-4" />}
        </IconButton>
        <IconButton
          label="Toggle right panel"
          title={
            editing
              ? prefs.tocCollapsed
                ? 'Show properties (⌘J)'
                : 'Hide properties (⌘J)'
              : outline.length === 0
                ? 'No headings in this doc'
                : prefs.tocCollapsed
                  ? 'Show on-this-page (⌘J)'
                  : 'Hide on-this-page (⌘J)'
          }
          disabled={!editing && outline.length === 0}
          onClick={toggleRight}
        >
          {prefs.tocCollapsed ? <PanelRightOpen className="h-4 w-4" /> : <PanelRightClose className="h-4 w-4" />}
        </IconButton>
        <ThemeToggle />
      </header>

      <div className="flex min-h-0 flex-1">
        <aside
          aria-label="Sidebar"
          style={{ width: prefs.sidebarCollapsed ? 0 : prefs.sidebarWidth }}
          inert={prefs.sidebarCollapsed}
          className={`relative shrink-0 overflow-hidden border-r border-zinc-200 bg-zinc-100/60 dark:border-zinc-800 dark:bg-zinc-900/40 ${panelMotion}`}
        >
          <div style={{ width: prefs.sidebarWidth }} className="h-full">
            {state.loading ? null : state.docs.length === 0 ? (
              <p className="p-4 text-sm text-zinc-600 dark:text-zinc-400">
                No markdown files under <code>.project/docs/</code>.
              </p>
            ) : (
              <Sidebar projectRoot={root} workspace={workspace} />
            )}
          </div>
          {!prefs.sidebarCollapsed && (
            <ResizeHandle width={prefs.sidebarWidth} onWidth={(w) => workspace.setPrefs({ sidebarWidth: w })} />
          )}
        </aside>

        <main
          ref={scroller}
          onScroll={(e) => {
            if (shownPath !== null) scrolls.current.set(shownPath, e.currentTarget.scrollTop);
          }}
          className="min-w-0 flex-1 overflow-y-auto"
        >
          {conflicts && (
            <MergeBanner
              conflicts={conflicts}
              page={conflictPage}
              openBlocks={editing && prefs.flavour === 'rich' ? state.openBlocks : hunksLeft}
              markersLeft={hunksLeft > 0}
              onOpenDialog={() => workspace.store.dispatch({ type: 'conflicts-dialog', open: true })}
              onMarkResolved={() => void flows.conflicts.markResolved()}
            />
          )}
          {entry && state.page?.status === 'loading' ? (
            <p role="status" className="sr-only">
              Loading {entry.title}…
            </p>
          ) : entry && state.page?.status === 'failed' ? (
            // A page that could not be read stays read-only: nothing can overwrite it with this line.
            <ReadView
              projectRoot={root}
              docRelPath={entry.rel_path}
              title={entry.title}
              body={`> Failed to read ${entry.rel_path}: ${state.page.error}`}
              isDraft={false}
              prev={prev}
              next={next}
              onNavigate={navigate}
              vimoraResolver={resolver}
            />
          ) : entry && text !== null ? (
            editing ? (
              editors ? (
                <editors.EditorPane
                  workspace={workspace}
                  projectRoot={root}
                  pagePath={entry.rel_path}
                  text={text}
                  onSave={save}
                  conflictSidesSwapped={conflictPage !== null && conflicts?.origin === 'set-aside'}
                  vimoraResolver={resolver}
                />
              ) : (
                <p role="status" className="sr-only">
                  Loading the editor…
                </p>
              )
            ) : (
              <ReadView
                projectRoot={root}
                docRelPath={entry.rel_path}
                title={entry.title}
                body={text}
                isDraft={hasDraft}
                prev={prev}
                next={next}
                onNavigate={navigate}
                vimoraResolver={resolver}
              />
            )
          ) : (
            !state.loading && <p className="p-8 text-sm text-zinc-600 dark:text-zinc-400">Pick a doc on the left.</p>
          )}
        </main>

        <aside
          aria-label={railShown ? 'Wireframe panels' : editing ? 'Page properties' : 'On this page'}
          style={{ width: rightShown ? rightWidth : 0 }}
          inert={!rightShown}
          className={`shrink-0 overflow-hidden border-l border-zinc-200 dark:border-zinc-800 ${panelMotion}`}
        >
          <div style={{ width: rightWidth }} className="h-full">
            {rightShown &&
              (railShown ? (
                <WireframeRail key={rail.editorId} editorId={rail.editorId!} onClose={rail.closeRail} />
              ) : editing && text !== null ? (
                editors && (
                  <editors.PropertiesPanel
                    key={entry.rel_path}
                    projectRoot={root}
                    text={text}
                    onChange={(t) => workspace.setDraft(entry.rel_path, t)}
                    onError={(message) => workspace.showToast('error', message)}
                  />
                )
              ) : (
                <OutlinePanel key={entry.rel_path} items={outline} scroller={scroller} />
              ))}
          </div>
        </aside>
      </div>

      <StatusBar workspace={workspace} projectRoot={root} entry={entry} hasDraft={hasDraft} flows={flows.sync} />

      <Toast toast={state.toast} onGone={(id) => state.toast?.id === id && workspace.store.dispatch({ type: 'toast', toast: null })} />
      {unsaved && (
        <UnsavedDialog
          count={state.drafts.size}
          destination={unsaved}
          onCancel={() => setUnsaved(null)}
          onDiscard={() => {
            workspace.discardDrafts();
            proceed(unsaved);
          }}
          onSave={() => {
            const destination = unsaved;
            setUnsaved(null);
            void workspace.persistAll().then((ok) => ok && proceed(destination));
          }}
        />
      )}
      {conflicts?.dialogOpen && (
        <ConflictsDialog
          conflicts={conflicts}
          flows={flows.conflicts}
          onClose={() => workspace.store.dispatch({ type: 'conflicts-dialog', open: false })}
        />
      )}
      {state.pullPrompt && !conflicts && (
        <PullPrompt
          behind={state.pullPrompt.behind}
          localChanges={anyDrafts || state.changed.length > 0}
          flows={flows.sync}
          onClose={() => workspace.store.dispatch({ type: 'pull-prompt', behind: null })}
        />
      )}
      {state.outsideChange !== null && (
        <OutsideChangeDialog relPath={state.outsideChange} onChoose={(c) => void workspace.resolveOutsideChange(c)} />
      )}
    </div>
  );
}

const HEADER_TEXT_BUTTON =
  'focus-ring inline-flex items-center gap-1 rounded-md px-2 py-1 text-sm text-zinc-700 hover:bg-zinc-200/70 hover:text-zinc-900 dark:text-zinc-300 dark:hover:bg-zinc-800 dark:hover:text-zinc-100';

function IconButton({
  label,
  title,
  disabled,
  onClick,
  children,
}: {
  label: string;
  title: string;
  disabled?: boolean;
  onClick: () => void;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      aria-label={label}
      title={title}
      disabled={disabled}
      onClick={onClick}
      className="focus-ring inline-flex h-8 w-8 shrink-0 items-center justify-center rounded-md text-zinc-600 hover:bg-zinc-200/70 hover:text-zinc-900 disabled:cursor-not-allowed disabled:opacity-40 dark:text-zinc-400 dark:hover:bg-zinc-800 dark:hover:text-zinc-100 [&_svg]:pointer-events-none"
    >
      {children}
    </button>
  );
}

/** The sidebar's 4 px edge: drag to resize (160–560 px), double-click for the default. */
function ResizeHandle({ width, onWidth }: { width: number; onWidth: (width: number) => void }) {
  const start = (e: PointerEvent<HTMLDivElement>) => {
    e.preventDefault();
    const from = { x: e.clientX, width };
    const root = document.documentElement;
    root.style.cursor = 'col-resize';
    root.style.userSelect = 'none';
    const move = (m: globalThis.PointerEvent) => onWidth(clampSidebar(from.width + m.clientX - from.x));
    const end = () => {
      root.style.cursor = '';
      root.style.userSelect = '';
      window.removeEventListener('pointermove', move);
      window.removeEventListener('pointerup', end);
    };
    window.addEventListener('pointermove', move);
    window.addEventListener('pointerup', end);
  };
  return (
    <div
      role="separator"
      aria-orientation="vertical"
      aria-label="Sidebar width"
      aria-valuenow={width}
      title="Drag to resize · double-click to reset"
      onPointerDown={start}
      onDoubleClick={() => onWidth(SIDEBAR_DEFAULT)}
      className="absolute inset-y-0 right-0 w-1 cursor-col-resize bg-transparent hover:bg-sky-400/50"
    />
  );
}
