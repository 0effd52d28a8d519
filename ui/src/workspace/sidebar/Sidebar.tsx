import { memo, useCallback, useLayoutEffect, useMemo, useRef, useState, type DragEvent, type KeyboardEvent } from 'react';
import { ChevronDown, ChevronRight, FilePlusCorner, FileText, Pencil, Plus } from 'lucide-react';
import { invoke } from '../../platform/bridge';
import type { DocEntry } from '../../platform/types';
import { Menu, type MenuItem } from '../../ui/Menu';
import { PageIcon } from '../../ui/PageIcon';
import { useStore } from '../../ui/store';
import type { Workspace } from '../controller';
import { pageAndSubpages } from '../drafts';
import { gitStatus, STATUS_DOT } from '../gitStatus';
import type { WorkspaceState } from '../state';
import { CreateDialog, type CreateRequest } from './CreateDialog';
import { DeleteDialog } from './DeleteDialog';
import { dropRefused, dropZone, moveRequest, type DropZone } from './drop';
import { visibleRows, typeaheadMatch, type Row } from './rows';
import { buildTree, rowStatus, type TreeNode } from './tree';

export const ROW_HEIGHT = 28;
/** Rows drawn beyond the visible ones, so fast scrolling never shows a gap. */
const OVERSCAN = 12;
const TYPEAHEAD_MS = 600;
const DRAG_TYPE = 'application/x-doc-rel';

const selectDocs = (s: WorkspaceState) => s.docs;
const selectSelected = (s: WorkspaceState) => s.selected;
const selectStatuses = (s: WorkspaceState) => s.statuses;
// As one string, so typing into a draft (a new text, the same pages) does not redraw the tree.
const selectDraftPaths = (s: WorkspaceState) => [...s.drafts.keys()].join('\0');

interface ContextMenu {
  at: { x: number; y: number };
  node: TreeNode;
}

interface DeleteRequest {
  entry: DocEntry;
  hasChildren: boolean;
}

/** The project's pages as a keyboard-usable tree; every change goes through a page operation. */
/** The page tree. Memoised: the workspace redraws on every keystroke in an editor. */
export const Sidebar = memo(function Sidebar({ projectRoot, workspace }: { projectRoot: string; workspace: Workspace }) {
  const docs = useStore(workspace.store, selectDocs);
  const selected = useStore(workspace.store, selectSelected);
  const statuses = useStore(workspace.store, selectStatuses);
  const draftKey = useStore(workspace.store, selectDraftPaths);
  const drafts = useMemo(() => new Set(draftKey ? draftKey.split('\0') : []), [draftKey]);

  const [collapsed, setCollapsed] = useState<ReadonlySet<string>>(new Set());
  const [activeId, setActiveId] = useState<string | null>(null);
  const [menu, setMenu] = useState<ContextMenu | null>(null);
  const [creating, setCreating] = useState<CreateRequest | null>(null);
  const [deleting, setDeleting] = useState<DeleteRequest | null>(null);
  const [dragged, setDragged] = useState<DocEntry | null>(null);
  const [drop, setDrop] = useState<{ id: string; zone: DropZone } | null>(null);
  const [view, setView] = useState({ top: 0, height: 600 });
  const list = useRef<HTMLDivElement>(null);
  const typed = useRef({ text: '', at: 0 });

  const roots = useMemo(() => buildTree(docs), [docs]);
  const byId = useMemo(() => new Map(docs.map((d) => [d.id, d])), [docs]);
  const rows = useMemo(() => visibleRows(roots, collapsed), [roots, collapsed]);

  // The row that holds the tab stop: the active one, else the selected page, else the first.
  const selectedId = rows.find((r) => r.node.entry.rel_path === selected)?.node.entry.id;
  const focusId = rows.some((r) => r.node.entry.id === activeId) ? activeId : (selectedId ?? rows[0]?.node.entry.id);

  useLayoutEffect(() => {
    const el = list.current;
    if (!el) return;
    const measure = () => setView({ top: el.scrollTop, height: el.clientHeight });
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(el);
    return () => observer.disconnect();
  }, []);

  const first = Math.max(0, Math.floor(view.top / ROW_HEIGHT) - OVERSCAN);
  const last = Math.min(rows.length, Math.ceil((view.top + view.height) / ROW_HEIGHT) + OVERSCAN);

  const toggle = useCallback((id: string) => {
    setCollapsed((prev) => {
      const next = new Set(prev);
      if (!next.delete(id)) next.add(id);
      return next;
    });
  }, []);

  /** Moves the tab stop to row `index`, scrolling it into view and focusing it once drawn. */
  const focusRow = (index: number) => {
    const row = rows[index];
    const el = list.current;
    if (!row || !el) return;
    setActiveId(row.node.entry.id);
    const top = index * ROW_HEIGHT;
    if (top < el.scrollTop) el.scrollTop = top;
    else if (top + ROW_HEIGHT > el.scrollTop + el.clientHeight) el.scrollTop = top + ROW_HEIGHT - el.clientHeight;
    requestAnimationFrame(() => el.querySelector<HTMLElement>(`[data-row-id="${CSS.escape(row.node.entry.id)}"]`)?.focus());
  };

  const open = (row: Row) => {
    if (row.node.entry.is_dir) toggle(row.node.entry.id);
    else workspace.select(row.node.entry.rel_path);
  };

  const openMenu = (node: TreeNode, at: { x: number; y: number }) => setMenu({ node, at });

  const onKeyDown = (e: KeyboardEvent<HTMLDivElement>) => {
    // The row the key was pressed on (focus may have arrived after the last render).
    const id = (e.target as HTMLElement).closest<HTMLElement>('[data-row-id]')?.dataset.rowId;
    const focusIndex = rows.findIndex((r) => r.node.entry.id === id);
    const row = rows[focusIndex];
    if (!row) return;
    const hasChildren = row.node.children.length > 0;
    const expanded = hasChildren && !collapsed.has(row.node.entry.id);
    const step = (index: number) => {
      e.preventDefault();
      focusRow(index);
    };
    switch (e.key) {
      case 'ArrowDown':
        return step(Math.min(rows.length - 1, focusIndex + 1));
      case 'ArrowUp':
        return step(Math.max(0, focusIndex - 1));
      case 'Home':
        return step(0);
      case 'End':
        return step(rows.length - 1);
      case 'ArrowRight':
        e.preventDefault();
        if (hasChildren && !expanded) toggle(row.node.entry.id);
        else if (expanded) focusRow(focusIndex + 1);
        return;
      case 'ArrowLeft': {
        e.preventDefault();
        if (expanded) toggle(row.node.entry.id);
        else if (row.parentId !== null) focusRow(rows.findIndex((r) => r.node.entry.id === row.parentId));
        return;
      }
      case 'Enter':
        e.preventDefault();
        return open(row);
      case 'ContextMenu': {
        e.preventDefault();
        const box = (e.target as HTMLElement).getBoundingClientRect();
        return openMenu(row.node, { x: box.left + 24, y: box.bottom });
      }
    }
    if (e.key === 'F10' && e.shiftKey) {
      e.preventDefault();
      const box = (e.target as HTMLElement).getBoundingClientRect();
      return openMenu(row.node, { x: box.left + 24, y: box.bottom });
    }
    // Typing a few letters jumps to the next title that starts with them.
    if (e.key.length === 1 && !e.ctrlKey && !e.metaKey && !e.altKey && e.key !== ' ') {
      const now = Date.now();
      const text = now - typed.current.at < TYPEAHEAD_MS ? typed.current.text + e.key : e.key;
      typed.current = { text, at: now };
      // A repeated first letter cycles through matches; more letters refine from the current row.
      const from = text.length === 1 ? focusIndex : focusIndex - 1;
      const match = typeaheadMatch(rows, from, text);
      if (match >= 0) step(match);
    }
  };

  const menuItems = (node: TreeNode): MenuItem[] => [
    {
      label: node.entry.is_dir ? 'New page inside' : 'New subpage',
      onSelect: () => setCreating(createRequestFor(node.entry)),
    },
    {
      label: 'Delete',
      hint: '⌫',
      danger: true,
      onSelect: () => setDeleting({ entry: node.entry, hasChildren: docs.some((d) => d.parent_id === node.entry.id) }),
    },
  ];

  const create = (title: string) => {
    const parent = creating?.parent ?? null;
    if (parent?.kind === 'page') return invoke('create_subpage', { projectRoot, parentDocRel: parent.relPath, title });
    return invoke('create_doc', { projectRoot, parentRel: parent ? parent.relPath.replace(/\/$/, '') : '', title });
  };

  const over = (e: DragEvent, entry: DocEntry) => {
    if (!dragged || dropRefused(dragged, entry, byId)) return;
    e.preventDefault();
    e.dataTransfer.dropEffect = 'move';
    const box = e.currentTarget.getBoundingClientRect();
    const zone = dropZone(entry, e.clientY - box.top, box.height);
    if (drop?.id !== entry.id || drop.zone !== zone) setDrop({ id: entry.id, zone });
  };

  const dropOn = (e: DragEvent, entry: DocEntry) => {
    e.preventDefault();
    const source = dragged;
    const zone = drop?.id === entry.id ? drop.zone : null;
    setDragged(null);
    setDrop(null);
    if (!source || !zone || dropRefused(source, entry, byId)) return;
    const { srcRel, destParentRel, destPosition } = moveRequest(docs, source, entry, zone);
    void workspace.move(srcRel, destParentRel, destPosition);
  };

  const deletingDrafts = deleting ? [...drafts].filter(pageAndSubpages(deleting.entry.rel_path)).length : 0;

  return (
    <nav aria-label="Docs" className="flex h-full min-h-0 flex-col">
      <div className="flex h-9 shrink-0 items-center justify-between px-3">
        <h2 className="text-xs font-semibold tracking-wide text-zinc-600 uppercase dark:text-zinc-400">Docs</h2>
        <button
          type="button"
          title="New top-level page"
          aria-label="New top-level page"
          onClick={() => setCreating({ parent: null })}
          className="focus-ring inline-flex h-6 w-6 items-center justify-center rounded text-zinc-600 hover:bg-zinc-200/70 hover:text-zinc-900 dark:text-zinc-400 dark:hover:bg-zinc-800 dark:hover:text-zinc-100"
        >
          <FilePlusCorner className="h-4 w-4" aria-hidden="true" />
        </button>
      </div>
      <div
        ref={list}
        role="tree"
        aria-label="Pages"
        onKeyDown={onKeyDown}
        onScroll={(e) => setView({ top: e.currentTarget.scrollTop, height: e.currentTarget.clientHeight })}
        className="relative min-h-0 flex-1 overflow-y-auto pb-2"
      >
        <div style={{ height: rows.length * ROW_HEIGHT }} className="relative">
          {rows.slice(first, last).map((row, i) => {
            const { entry, children } = row.node;
            const index = first + i;
            const code = rowStatus(row.node, statuses);
            const status = code === undefined ? undefined : gitStatus(code);
            const hasChildren = children.length > 0;
            const isOpen = hasChildren && !collapsed.has(entry.id);
            const isSelected = !entry.is_dir && entry.rel_path === selected;
            const indicator = drop?.id === entry.id ? drop.zone : null;
            return (
              <div
                key={entry.id}
                role="treeitem"
                data-row-id={entry.id}
                aria-level={row.level}
                aria-posinset={row.posInSet}
                aria-setsize={row.setSize}
                aria-expanded={hasChildren ? isOpen : undefined}
                aria-selected={isSelected}
                tabIndex={entry.id === focusId ? 0 : -1}
                draggable={!entry.is_dir}
                onFocus={() => setActiveId(entry.id)}
                onClick={() => {
                  setActiveId(entry.id);
                  open(row);
                }}
                onContextMenu={(e) => {
                  e.preventDefault();
                  setActiveId(entry.id);
                  openMenu(row.node, { x: e.clientX, y: e.clientY });
                }}
                onDragStart={(e) => {
                  if (entry.is_dir) return e.preventDefault();
                  e.dataTransfer.setData(DRAG_TYPE, entry.rel_path);
                  e.dataTransfer.setData('text/plain', entry.title);
                  e.dataTransfer.effectAllowed = 'move';
                  setDragged(entry);
                }}
                onDragEnd={() => {
                  setDragged(null);
                  setDrop(null);
                }}
                onDragOver={(e) => over(e, entry)}
                onDragLeave={(e) => {
                  if (!e.currentTarget.contains(e.relatedTarget as Node | null) && drop?.id === entry.id) setDrop(null);
                }}
                onDrop={(e) => dropOn(e, entry)}
                title={status ? `${entry.rel_path} · ${status.label}` : entry.rel_path}
                style={{ top: index * ROW_HEIGHT, height: ROW_HEIGHT, paddingLeft: `${0.5 + 0.875 * entry.depth}rem` }}
                className={`group absolute inset-x-1 flex cursor-default items-center gap-1.5 rounded-md pr-2 text-sm outline-none select-none focus-visible:ring-2 focus-visible:ring-sky-500 ${
                  isSelected
                    ? 'bg-sky-100 text-sky-950 dark:bg-sky-900/50 dark:text-sky-50'
                    : indicator === 'into'
                      ? 'bg-sky-50 dark:bg-sky-950/40'
                      : 'hover:bg-zinc-200/60 dark:hover:bg-zinc-800/70'
                }`}
              >
                {indicator === 'above' && <span className="absolute inset-x-0 top-0 h-px bg-sky-500" aria-hidden="true" />}
                {indicator === 'below' && <span className="absolute inset-x-0 bottom-0 h-px bg-sky-500" aria-hidden="true" />}
                {hasChildren ? (
                  <button
                    type="button"
                    tabIndex={-1}
                    aria-label={isOpen ? 'Collapse' : 'Expand'}
                    onClick={(e) => {
                      e.stopPropagation();
                      toggle(entry.id);
                    }}
                    className="inline-flex h-4 w-4 shrink-0 items-center justify-center rounded text-zinc-500 hover:text-zinc-900 dark:text-zinc-400 dark:hover:text-zinc-100"
                  >
                    {isOpen ? <ChevronDown className="h-3.5 w-3.5" aria-hidden="true" /> : <ChevronRight className="h-3.5 w-3.5" aria-hidden="true" />}
                  </button>
                ) : (
                  <span className="w-4 shrink-0" />
                )}
                <EntryIcon entry={entry} />
                <span className={`min-w-0 flex-1 truncate ${entry.is_dir ? 'font-semibold' : ''}`}>{entry.title}</span>
                {drafts.has(entry.rel_path) && (
                  <Pencil className="h-3 w-3 shrink-0 text-amber-700 dark:text-amber-400" aria-label="Unsaved draft" role="img" />
                )}
                <button
                  type="button"
                  tabIndex={-1}
                  title={`New ${entry.is_dir ? 'page inside' : 'subpage of'} “${entry.title}”`}
                  aria-label={`New subpage in ${entry.title}`}
                  onClick={(e) => {
                    e.stopPropagation();
                    setCreating(createRequestFor(entry));
                  }}
                  className="hidden h-5 w-5 shrink-0 items-center justify-center rounded text-zinc-500 group-hover:inline-flex hover:bg-zinc-300/60 hover:text-zinc-900 dark:text-zinc-400 dark:hover:bg-zinc-700 dark:hover:text-zinc-100"
                >
                  <Plus className="h-3.5 w-3.5" aria-hidden="true" />
                </button>
                {status && (
                  <span
                    role="img"
                    aria-label={status.label}
                    className={`h-2 w-2 shrink-0 rounded-full ${STATUS_DOT[status.kind]} ${entry.is_dir ? 'opacity-60' : ''}`}
                  />
                )}
              </div>
            );
          })}
        </div>
      </div>

      {menu && (
        <Menu label={menu.node.entry.title} items={menuItems(menu.node)} at={menu.at} onClose={() => setMenu(null)} />
      )}
      {creating && (
        <CreateDialog
          request={creating}
          create={create}
          onCreated={(path) => {
            setCreating(null);
            void workspace.treeChanged(path);
          }}
          onClose={() => setCreating(null)}
        />
      )}
      {deleting && (
        <DeleteDialog
          title={deleting.entry.title}
          relPath={deleting.entry.rel_path}
          hasChildren={deleting.hasChildren}
          drafts={deletingDrafts}
          remove={() => workspace.remove(deleting.entry.rel_path)}
          onClose={() => setDeleting(null)}
        />
      )}
    </nav>
  );
});

function createRequestFor(entry: DocEntry): CreateRequest {
  return { parent: { kind: entry.is_dir ? 'folder' : 'page', relPath: entry.rel_path, title: entry.title } };
}

function EntryIcon({ entry }: { entry: DocEntry }) {
  const className = 'h-4 w-4 shrink-0 text-zinc-500 dark:text-zinc-400';
  if (entry.icon) return <PageIcon name={entry.icon} className={className} fallback={<FileText className={className} aria-hidden="true" />} />;
  return <FileText className={className} aria-hidden="true" />;
}
