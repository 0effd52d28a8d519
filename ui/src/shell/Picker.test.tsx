import { afterEach, describe, expect, it } from 'vitest';
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { installFakeBackend, type FakeCommand } from '../test/fakeBackend';
import { Picker } from './Picker';

const SITE = { root: '/home/me/site', display_name: 'site', has_docs: true };
const WINDOW = { label: 'project-6952c8e6', project_path: SITE.root, display_name: 'site', was_existing: false };

function openFolder(commands: Record<string, FakeCommand>) {
  const backend = installFakeBackend({
    'shell.open_folder_dialog': () => SITE.root,
    push_recent: () => [],
    open_project_window: () => WINDOW,
    ...commands,
  });
  render(<Picker />);
  fireEvent.click(screen.getByRole('button', { name: /Open folder…/ }));
  return backend;
}

afterEach(() => {
  cleanup();
  delete window.webkit;
});

const FAILURES: [string, Record<string, FakeCommand>, RegExp][] = [
  [
    'a folder that is not a project',
    { validate_project: () => null },
    /^Not a Tolvarine project — folder must be inside a git working tree and contain a \.project\/ directory\.$/,
  ],
  [
    'a failed window open',
    { validate_project: () => SITE, open_project_window: () => Promise.reject('display gone') },
    /^Couldn't open project window: display gone$/,
  ],
];

describe('Open folder…', () => {
  it('opens a project with docs in its own window and records it as recent', async () => {
    const backend = openFolder({ validate_project: () => SITE });
    await waitFor(() => expect(backend.callsTo('open_project_window')).toEqual([{ path: SITE.root }]));
    const [recent] = backend.callsTo('push_recent');
    expect(recent).toEqual({
      entry: { path: SITE.root, display_name: 'site', last_opened_at: expect.any(String), pinned: false },
    });
    expect((recent?.entry as { last_opened_at: string }).last_opened_at).toMatch(
      /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/,
    );
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it.each(FAILURES)('explains %s inline', async (_, commands, message) => {
    openFolder(commands);
    expect((await screen.findByRole('alert')).textContent).toMatch(message);
  });

  it('does nothing when the dialog is cancelled', async () => {
    const backend = openFolder({ 'shell.open_folder_dialog': () => null, validate_project: () => SITE });
    await waitFor(() => expect(backend.callsTo('shell.open_folder_dialog')).toHaveLength(1));
    expect(backend.callsTo('validate_project')).toHaveLength(0);
  });
});

describe('a project without docs', () => {
  it('offers to initialize docs, then opens the initialised project', async () => {
    const backend = openFolder({
      validate_project: () => ({ ...SITE, has_docs: false }),
      init_docs: () => SITE,
    });
    expect(await screen.findByText(/but there's no docs yet/)).toBeTruthy();
    expect(backend.callsTo('open_project_window')).toHaveLength(0);
    fireEvent.click(screen.getByRole('button', { name: 'Initialize docs' }));
    await waitFor(() => expect(backend.callsTo('open_project_window')).toEqual([{ path: SITE.root }]));
    expect(backend.callsTo('init_docs')).toEqual([{ projectRoot: SITE.root }]);
    expect(screen.queryByText(/but there's no docs yet/)).toBeNull();
  });

  it('keeps the offer and shows the error when initialising fails', async () => {
    openFolder({
      validate_project: () => ({ ...SITE, has_docs: false }),
      init_docs: () => Promise.reject('Permission denied (os error 13)'),
    });
    fireEvent.click(await screen.findByRole('button', { name: 'Initialize docs' }));
    expect((await screen.findByRole('alert')).textContent).toBe(
      "Couldn't initialize docs: Permission denied (os error 13)",
    );
    expect(screen.getByRole('button', { name: 'Initialize docs' })).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Not now' }));
    expect(screen.queryByRole('button', { name: 'Initialize docs' })).toBeNull();
  });
});
