import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { EditorView } from '@codemirror/view';
import type { Editor } from '@tiptap/core';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { FakeCommands } from '../test/fakeBackend';
import { installFakeProject } from '../test/fakeProject';
import { PREF_KEYS } from './prefs';
import { Workspace } from './Workspace';

const ROOT = '/home/me/site';
/** The workspace on `files`; edit mode opens the source editor unless the rich one is asked for. */
function open(files: Record<string, string>, more: FakeCommands = {}, flavour: 'rich' | 'markdown' = 'markdown') {
  localStorage.setItem(PREF_KEYS.flavour, flavour);
  const { disk, backend } = installFakeProject(files, more, (p) => (p === 'index.md' ? 'Home' : p.replace(/^\d+-|\.md$/g, '')));
  const onLeave = vi.fn();
  const onPageTitle = vi.fn();
  const onFirstPaint = vi.fn();
  render(
    <Workspace
      project={{ root: ROOT, display_name: 'site', has_docs: true }}
      onLeave={onLeave}
      onPageTitle={onPageTitle}
      onFirstPaint={onFirstPaint}
    />,
  );
  return { disk, backend, onLeave, onPageTitle, onFirstPaint };
}

const key = (k: string, init: KeyboardEventInit = {}) =>
  fireEvent.keyDown(document.activeElement ?? document.body, { key: k, code: `Key${k.toUpperCase()}`, ...init });
/** Replaces the source editor's text as typing would. */
async function editSource(text: string) {
  // The first edit waits for the editors' chunk, which takes a while on a busy machine.
  const source = await screen.findByRole('textbox', { name: 'Markdown source' }, { timeout: 10000 });
  const view = EditorView.findFromDOM(source)!;
  act(() => view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: text } }));
}

afterEach(() => {
  cleanup();
  delete window.webkit;
  localStorage.clear();
});

describe('workspace', () => {
  it('opens index.md, paints once, and titles the window with a draft marker while edited', async () => {
    const { onPageTitle, onFirstPaint } = open({ '01-a.md': '# A', 'index.md': 'Intro.\n\n## Setup\n' });
    expect(await screen.findByRole('heading', { level: 1, name: 'Home' })).toBeTruthy();
    await waitFor(() => expect(onFirstPaint).toHaveBeenCalledTimes(1));
    expect(onPageTitle).toHaveBeenLastCalledWith('Home');
    expect(screen.getByRole('button', { name: 'Setup' })).toBeTruthy();

    key('e', { ctrlKey: true });
    await editSource('# Home\n\nedited');
    await waitFor(() => expect(onPageTitle).toHaveBeenLastCalledWith('• Home'));
    expect(screen.getByRole('img', { name: 'Unsaved draft' })).toBeTruthy();
  });

  it('Ctrl+S saves the draft and says so', async () => {
    const { disk } = open({ 'index.md': 'v1' });
    await screen.findByText('v1');
    key('e', { ctrlKey: true });
    await editSource('v2');
    key('s', { ctrlKey: true });
    expect(await screen.findByText('Saved index.md')).toBeTruthy();
    expect(disk.get('index.md')).toBe('v2');
  });

  it.each([
    ['Save writes every draft, then leaves', 'Save', 'v2', 1],
    ["Don't Save drops them and leaves", "Don't Save", 'v1', 1],
    ['Cancel stays', 'Cancel', 'v1', 0],
  ])('"← Projects" with a draft asks first: %s', async (_, choice, onDisk, left) => {
    const { disk, onLeave } = open({ 'index.md': 'v1' });
    await screen.findByText('v1');
    key('e', { ctrlKey: true });
    await editSource('v2');
    fireEvent.click(screen.getByRole('button', { name: 'Projects' }));
    const dialog = await screen.findByRole('dialog', { name: 'You have unsaved changes' });
    expect(dialog.textContent).toContain('1 doc has unsaved changes. Save before you leave the project?');
    fireEvent.click(within(dialog).getByRole('button', { name: choice }));
    await waitFor(() => expect(onLeave).toHaveBeenCalledTimes(left));
    expect(disk.get('index.md')).toBe(onDisk);
  });

  it('guards the window close while drafts exist and closes after "Don\'t Save"', async () => {
    const { backend } = open({ 'index.md': 'v1', '01-a.md': 'a' });
    await screen.findByText('v1');
    await waitFor(() => expect(backend.callsTo('shell.set_close_guard').at(-1)).toEqual({ guard: false }));
    key('e', { ctrlKey: true });
    await editSource('v2');
    await waitFor(() => expect(backend.callsTo('shell.set_close_guard').at(-1)).toEqual({ guard: true }));
    act(() => window.__tolvarineEmit?.('window:close-requested', null));
    const dialog = await screen.findByRole('dialog', { name: 'You have unsaved changes' });
    expect(dialog.textContent).toContain('Save before you quit?');
    key('d', { ctrlKey: true });
    await waitFor(() => expect(backend.callsTo('shell.close')).toHaveLength(1));
  });

  it('editing, the right panel holds the properties: a title set there is a draft the source editor shows and Ctrl+S saves', async () => {
    const { disk } = open({ 'index.md': '# Intro\n\nNo subheadings.\n' });
    await screen.findByText('No subheadings.');
    const toggle = screen.getByRole('button', { name: 'Toggle right panel' }) as HTMLButtonElement;
    expect(toggle.disabled).toBe(true);
    key('e', { ctrlKey: true });
    expect(toggle.title).toBe('Hide properties (⌘J)');
    const panel = screen.getByRole('complementary', { name: 'Page properties' });
    fireEvent.change(within(panel).getByRole('textbox', { name: 'Title' }), { target: { value: 'Welcome' } });
    const page = '---\ntitle: Welcome\n---\n\n# Intro\n\nNo subheadings.\n';
    const source = await screen.findByRole('textbox', { name: 'Markdown source' });
    await waitFor(() => expect(EditorView.findFromDOM(source)!.state.doc.toString()).toBe(page));
    key('s', { ctrlKey: true });
    expect(await screen.findByText('Saved index.md')).toBeTruthy();
    expect(disk.get('index.md')).toBe(page);
  });

  it('in the rich editor, formatting keys win and Ctrl+S saves; outside it, the same keys are the window\'s', async () => {
    const { disk } = open({ 'index.md': 'Some words.\n' }, {}, 'rich');
    await screen.findByText('Some words.');
    key('e', { ctrlKey: true });
    const text = await screen.findByRole('textbox', { name: 'Page text' });
    const editor = (text as HTMLElement & { editor: Editor }).editor;
    const sidebar = screen.getByRole('complementary', { name: 'Sidebar' });
    const width = sidebar.style.width;
    act(() => void editor.commands.setTextSelection({ from: 1, to: 5 }));
    text.focus();
    fireEvent.keyDown(text, { key: 'b', code: 'KeyB', ctrlKey: true });
    expect(editor.isActive('bold')).toBe(true);
    expect(sidebar.style.width).toBe(width);
    fireEvent.keyDown(text, { key: 's', code: 'KeyS', ctrlKey: true });
    expect(await screen.findByText('Saved index.md')).toBeTruthy();
    expect(disk.get('index.md')).toBe('**Some** words.\n');

    // Without the rich editor, Ctrl+B is the sidebar's again.
    fireEvent.click(screen.getByRole('tab', { name: 'Markdown' }));
    key('b', { ctrlKey: true });
    expect(sidebar.style.width).toBe('0px');
  });

  it('reads its preferences: a stored sidebar width of 900 opens at 560, "abc" at 280', async () => {
    for (const [stored, width] of [['900', '560px'], ['abc', '280px']]) {
      localStorage.setItem(PREF_KEYS.sidebarWidth, stored!);
      open({ 'index.md': 'x' });
      const sidebar = await screen.findByRole('complementary', { name: 'Sidebar' });
      expect(sidebar.style.width).toBe(width);
      cleanup();
    }
  });

  it('shows a page that failed to read as its error, and never lets it be edited', async () => {
    open({ 'index.md': 'x' }, { read_doc: () => Promise.reject('Permission denied (os error 13)') });
    expect(await screen.findByText('Failed to read index.md: Permission denied (os error 13)')).toBeTruthy();
    expect((screen.getByRole('button', { name: 'Toggle edit mode' }) as HTMLButtonElement).disabled).toBe(true);
    key('e', { ctrlKey: true });
    expect(screen.queryByRole('textbox', { name: 'Markdown source' })).toBeNull();
  });
});
