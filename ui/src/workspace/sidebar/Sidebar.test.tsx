import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import type { DocEntry } from '../../platform/types';
import { installFakeBackend, type FakeCommands } from '../../test/fakeBackend';
import { createWorkspace } from '../controller';
import { Sidebar } from './Sidebar';

const ROOT = '/p';
const page = (id: string, title: string, parent: string | null = null): DocEntry => ({
  id, rel_path: `${id}.md`, title, icon: null, depth: parent ? 1 : 0, parent_id: parent, is_dir: false,
});
// Home, Guide (with Install and Upgrade), Reference.
const DOCS = [page('index', 'Home'), page('01-guide', 'Guide'), page('01-guide/01-install', 'Install', '01-guide'),
  page('01-guide/02-upgrade', 'Upgrade', '01-guide'), page('02-reference', 'Reference')];

const stops: (() => void)[] = [];
afterEach(() => {
  stops.splice(0).forEach((s) => s());
  cleanup();
  delete window.webkit;
});

async function show(more: FakeCommands = {}) {
  const backend = installFakeBackend({
    list_docs: () => DOCS,
    read_doc: () => 'text',
    watch_project: () => null,
    unwatch_project: () => null,
    ...more,
  });
  const ws = createWorkspace(ROOT);
  stops.push(ws.start());
  render(<Sidebar projectRoot={ROOT} workspace={ws} />);
  await screen.findByRole('treeitem', { name: /Reference/ });
  return { ws, backend };
}

const focusedRow = () => document.activeElement?.closest('[role="treeitem"]')?.textContent;
const press = (key: string, init: KeyboardEventInit = {}) =>
  fireEvent.keyDown(document.activeElement!, { key, ...init });
const frame = () => act(() => new Promise((r) => requestAnimationFrame(() => r(null))));

describe('the page tree by keyboard', () => {
  it('moves with arrows, collapses and expands, jumps by typed letters and opens with Enter', async () => {
    const { ws } = await show();
    const tree = screen.getByRole('tree');
    expect(within(tree).getAllByRole('treeitem').map((r) => r.getAttribute('aria-level'))).toEqual(['1', '1', '2', '2', '1']);
    screen.getByRole('treeitem', { name: /Home/ }).focus();
    for (const [key, expected] of [
      ['ArrowDown', 'Guide'],
      ['ArrowLeft', 'Guide'], // collapses
      ['ArrowDown', 'Reference'],
      ['ArrowUp', 'Guide'],
      ['ArrowRight', 'Guide'], // expands
      ['ArrowRight', 'Install'],
      ['ArrowLeft', 'Guide'], // to the parent
      ['u', 'Upgrade'],
      ['End', 'Reference'],
      ['Home', 'Home'],
    ] as const) {
      press(key);
      await frame();
      expect(focusedRow(), `after ${key}`).toBe(expected);
    }
    press('ArrowDown');
    await frame();
    press('Enter');
    expect(ws.store.getState().selected).toBe('01-guide.md');
  });

  it('opens the context menu with Shift+F10; "New subpage" creates under the page and selects it', async () => {
    const { ws, backend } = await show({ create_subpage: () => '02-reference/01-faq.md' });
    screen.getByRole('treeitem', { name: /Reference/ }).focus();
    press('F10', { shiftKey: true });
    fireEvent.click(within(screen.getByRole('menu')).getByRole('menuitem', { name: 'New subpage' }));
    const dialog = screen.getByRole('dialog', { name: 'New page' });
    expect(dialog.textContent).toContain('Inside Reference');
    expect((within(dialog).getByRole('button', { name: 'Create' }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.change(within(dialog).getByLabelText('Page title'), { target: { value: '  FAQ & tips ' } });
    expect(dialog.textContent).toContain('03-faq-tips.md');
    fireEvent.click(within(dialog).getByRole('button', { name: 'Create' }));
    await waitFor(() => expect(ws.store.getState().selected).toBe('02-reference/01-faq.md'));
    expect(backend.callsTo('create_subpage')).toEqual([{ projectRoot: ROOT, parentDocRel: '02-reference.md', title: 'FAQ & tips' }]);
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('warns before deleting a page with sub-pages and unsaved edits, and shows a refusal in the dialog', async () => {
    const { ws } = await show({ delete_doc: () => Promise.reject('Permission denied (os error 13)') });
    ws.select('01-guide/01-install.md');
    await waitFor(() => expect(ws.store.getState().page?.status).toBe('ready'));
    ws.setDraft('01-guide/01-install.md', 'edited');
    fireEvent.contextMenu(screen.getByRole('treeitem', { name: /Guide/ }));
    fireEvent.click(screen.getByRole('menuitem', { name: /Delete/ }));
    const dialog = screen.getByRole('dialog', { name: 'Delete this page?' });
    expect(dialog.textContent).toContain('This page has nested subpages — they will be deleted too.');
    expect(dialog.textContent).toContain('Its unsaved edits will be lost.');
    fireEvent.click(within(dialog).getByRole('button', { name: 'Delete' }));
    expect(await within(dialog).findByRole('alert')).toHaveProperty('textContent', 'Permission denied (os error 13)');
    expect(ws.store.getState().drafts.size).toBe(1);
  });
});
