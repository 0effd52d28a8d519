import { afterEach, describe, expect, it } from 'vitest';
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { installFakeBackend, type FakeCommand } from '../test/fakeBackend';
import { THEME_STORAGE_KEY, themeStore } from '../ui/theme';
import { HELP_URL } from '../platform/settings';
import { Root } from './Root';

const SITE = { root: '/home/me/site', display_name: 'site', has_docs: true };

function startWindow(query: string, commands: Record<string, FakeCommand> = {}) {
  window.history.replaceState(null, '', `/index.html${query}`);
  const backend = installFakeBackend({
    cli_version: () => '1.0.0',
    show_current_window: () => null,
    open_picker_window: () => ({ label: 'picker', project_path: null, display_name: null, was_existing: false }),
    open_updater_window: () => null,
    'shell.set_title': () => null,
    'shell.set_background': () => null,
    'shell.set_theme': () => null,
    'shell.close': () => null,
    'shell.open_external': () => null,
    ...commands,
  });
  const view = render(<Root />);
  return { backend, view };
}

const emit = (event: string) => act(() => window.__tolvarineEmit?.(event, null));
const nextFrames = () => act(() => new Promise((r) => setTimeout(r, 100)));

afterEach(() => {
  cleanup();
  delete window.webkit;
  localStorage.clear();
  themeStore.setMode('system');
});

describe('routing', () => {
  it('route=updater shows only the updater view, on the themed window background', async () => {
    const { backend } = startWindow('?route=updater&path=/home/me/site', {
      validate_project: () => SITE,
    });
    expect(await screen.findByText("Couldn't check for updates")).toBeTruthy();
    await waitFor(() => expect(backend.callsTo('show_current_window')).toHaveLength(1));
    fireEvent.click(screen.getByRole('button', { name: 'Close' }));
    await waitFor(() => expect(backend.callsTo('shell.close')).toHaveLength(1));
    const sent = new Set(backend.calls.map((c) => c.cmd));
    for (const cmd of ['validate_project', 'cli_version', 'shell.set_title']) {
      expect(sent.has(cmd), cmd).toBe(false);
    }
    // Its menu bar and decorations follow the theme like every other window's.
    expect(backend.callsTo('shell.set_background')).toEqual([{ red: 250, green: 250, blue: 250, alpha: 255 }]);
    expect(backend.callsTo('shell.set_theme')).toEqual([{ theme: 'light' }]);
    emit('menu:toggle-theme');
    await waitFor(() => expect(backend.callsTo('shell.set_theme').at(-1)).toEqual({ theme: 'dark' }));
  });

  it('a path with docs shows the workspace, titles the window and shows it once after first paint', async () => {
    const { backend } = startWindow(`?path=${encodeURIComponent('/home/me/my site')}`, {
      validate_project: ({ path }) => ({ ...SITE, root: path, display_name: 'my site' }),
      list_docs: () => [
        { id: 'index.md', rel_path: 'index.md', title: 'Home', icon: null, depth: 0, parent_id: null, is_dir: false },
      ],
      read_doc: () => 'Welcome aboard.\n',
    });
    // The workspace is a chunk of its own, loaded on first use.
    expect(await screen.findByText('Welcome aboard.', {}, { timeout: 5000 })).toBeTruthy();
    expect(screen.getByRole('heading', { level: 1, name: 'Home' })).toBeTruthy();
    expect(backend.callsTo('validate_project')).toEqual([{ path: '/home/me/my site' }]);
    expect(backend.callsTo('read_doc')).toEqual([{ projectRoot: '/home/me/my site', relPath: 'index.md' }]);
    await waitFor(() => expect(backend.callsTo('show_current_window')).toHaveLength(1));
    expect(backend.callsTo('shell.set_title').at(-1)).toEqual({ title: 'Home — my site' });
    await nextFrames();
    expect(backend.callsTo('show_current_window')).toHaveLength(1);
  });

  it.each([
    ['a folder without docs', () => ({ ...SITE, has_docs: false })],
    ['a folder that is not a project', () => null],
    ['a failed validation', () => Promise.reject('No such file or directory (os error 2)')],
  ])('a path to %s shows the picker and leaves showing to the shell', async (_, validate) => {
    const { backend } = startWindow('?path=/home/me/site', { validate_project: validate });
    expect(await screen.findByRole('button', { name: /Open folder…/ })).toBeTruthy();
    await nextFrames();
    expect(backend.callsTo('show_current_window')).toHaveLength(0);
    expect(backend.callsTo('shell.set_title').at(-1)).toEqual({ title: 'Tolvarine Docs' });
  });
});

describe('leaving a project', () => {
  it.each([
    ['a project window closes itself', '?path=/home/me/site', () => null, 'closes'],
    ['a picker window drops its project', '', () => null, 'picker'],
    ['a failed picker open drops the project', '?path=/home/me/site', () => Promise.reject('boom'), 'picker'],
  ])('%s', async (_, query, openPicker, outcome) => {
    const { backend } = startWindow(query, {
      validate_project: () => SITE,
      open_picker_window: openPicker,
      'shell.open_folder_dialog': () => SITE.root,
    });
    if (query === '') {
      await screen.findByRole('button', { name: /Open folder…/ });
      emit('menu:open-folder');
    }
    fireEvent.click(await screen.findByRole('button', { name: 'Projects' }));
    await waitFor(() => expect(backend.callsTo('open_picker_window')).toHaveLength(1));
    if (outcome === 'closes') {
      await waitFor(() => expect(backend.callsTo('shell.close')).toHaveLength(1));
    } else {
      expect(await screen.findByRole('button', { name: /Open folder…/ })).toBeTruthy();
      expect(backend.callsTo('shell.close')).toHaveLength(0);
    }
  });
});

describe('picker window', () => {
  it('shows itself after first paint, follows the theme and answers menu events until unmounted', async () => {
    let chosen: string | null = '/tmp/not-a-project';
    const { backend, view } = startWindow('', {
      'shell.open_folder_dialog': () => chosen,
      validate_project: ({ path }) => (path === SITE.root ? SITE : null),
    });
    await waitFor(() => expect(backend.callsTo('show_current_window')).toHaveLength(1));
    expect(backend.callsTo('shell.set_title').at(-1)).toEqual({ title: 'Tolvarine Docs' });
    expect(backend.callsTo('shell.set_background').at(-1)).toEqual({ red: 250, green: 250, blue: 250, alpha: 255 });

    // System mode on a light platform: toggling stores dark, never system.
    emit('menu:toggle-theme');
    expect(localStorage.getItem(THEME_STORAGE_KEY)).toBe('dark');
    await waitFor(() =>
      expect(backend.callsTo('shell.set_background').at(-1)).toEqual({ red: 9, green: 9, blue: 11, alpha: 255 }),
    );
    expect(backend.callsTo('shell.set_theme').at(-1)).toEqual({ theme: 'dark' });

    emit('menu:help');
    emit('menu:check-updates');
    await waitFor(() => expect(backend.callsTo('open_updater_window')).toHaveLength(1));
    expect(backend.callsTo('shell.open_external')).toEqual([{ target: HELP_URL }]);

    // Not a project: nothing happens, no message.
    emit('menu:open-folder');
    await waitFor(() => expect(backend.callsTo('validate_project')).toHaveLength(1));
    await nextFrames();
    expect(screen.queryByRole('alert')).toBeNull();

    // A project with docs replaces the picker in this window.
    chosen = SITE.root;
    emit('menu:open-folder');
    expect(await screen.findByText('Pick a doc on the left.')).toBeTruthy();
    await waitFor(() => expect(backend.callsTo('shell.set_title').at(-1)).toEqual({ title: 'site' }));
    expect(backend.callsTo('show_current_window')).toHaveLength(1);

    view.unmount();
    const before = backend.calls.length;
    emit('menu:check-updates');
    emit('menu:help');
    await nextFrames();
    expect(backend.calls.length).toBe(before);
  });

  it.each([
    ['0.9.4', true],
    ['0.9', true],
    ['0.9.5', false],
    [null, false],
  ])('CLI version %s shows the update notice: %s', async (version, shown) => {
    startWindow('', { cli_version: () => version });
    await screen.findByRole('button', { name: /Open folder…/ });
    await nextFrames();
    expect(screen.queryByRole('alertdialog') !== null).toBe(shown);
    if (shown) {
      fireEvent.keyDown(window, { key: 'Escape' });
      expect(screen.queryByRole('alertdialog')).toBeNull();
    }
  });
});
