import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { installFakeBackend, type FakeCommand } from '../test/fakeBackend';
import type { AccountStatus, CloudRepo, RecentEntry } from '../platform/types';
import { Picker } from './Picker';

const SITE = { root: '/home/me/site', display_name: 'site', has_docs: true };
const windowFor = (path: string, was_existing = false) => ({
  label: 'project-6952c8e6',
  project_path: path,
  display_name: 'site',
  was_existing,
});
const entry = (name: string, pinned = false): RecentEntry => ({
  path: `/home/me/${name}`,
  display_name: name,
  last_opened_at: '2024-06-15T12:34:56.000Z',
  pinned,
});
const ADA: AccountStatus = { status: 'logged_in', handle: 'ada', email: 'ada@example.com', orgs: ['acme', 'beta'] };

/** A backend with a recent list kept like the real store, and clean git projects. */
function startPicker(commands: Record<string, FakeCommand> = {}, recents: RecentEntry[] = []) {
  let list = [...recents];
  const backend = installFakeBackend({
    list_recent: () => list,
    push_recent: ({ entry: e }) => {
      const pushed = e as RecentEntry;
      const was = list.find((r) => r.path === pushed.path);
      list = [{ ...pushed, pinned: pushed.pinned || !!was?.pinned }, ...list.filter((r) => r.path !== pushed.path)];
      return list;
    },
    remove_recent: ({ path }) => (list = list.filter((r) => r.path !== path)),
    set_pinned: ({ path, pinned }) => (list = list.map((r) => (r.path === path ? { ...r, pinned: !!pinned } : r))),
    validate_project: ({ path }) => ({ root: path, display_name: String(path).split('/').pop(), has_docs: true }),
    open_project_window: ({ path }) => windowFor(String(path)),
    git_sync_status: () => ({ branch: 'main', upstream: 'origin/main', ahead: 0, behind: 0, fetched: false, fetch_error: null }),
    git_status: () => [],
    git_merge_state: () => ({ in_progress: false, conflicting_files: [], set_aside: false }),
    cli_whoami: () => ({ status: 'logged_out' }),
    ...commands,
  });
  render(<Picker />);
  return backend;
}

const emit = (event: string, payload: unknown = null) => act(() => window.__tolvarineEmit?.(event, payload));
const button = (name: string | RegExp) => screen.getByRole('button', { name });

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  delete window.webkit;
});

describe('Open folder…', () => {
  const chooseSite = (commands: Record<string, FakeCommand>) => {
    const backend = startPicker({ 'shell.open_folder_dialog': () => SITE.root, ...commands });
    fireEvent.click(button(/Open folder…/));
    return backend;
  };

  it('opens a project with docs in its own window and records it as recent', async () => {
    const backend = chooseSite({});
    await waitFor(() => expect(backend.callsTo('open_project_window')).toEqual([{ path: SITE.root }]));
    const [recent] = backend.callsTo('push_recent');
    expect(recent).toEqual({
      entry: { path: SITE.root, display_name: 'site', last_opened_at: expect.any(String), pinned: false },
    });
    expect((recent?.entry as RecentEntry).last_opened_at).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    // The pushed list shows at once, with the opening indicator on the new row.
    const row = (await screen.findByText('/home/me/site')).closest('li');
    expect(within(row as HTMLElement).getByRole('status', { name: 'Opening project' })).toBeTruthy();
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it.each<[string, Record<string, FakeCommand>, string]>([
    [
      'a folder that is not a project',
      { validate_project: () => null },
      'Not a Tolvarine project — folder must be inside a git working tree and contain a .project/ directory.',
    ],
    [
      'a failed window open',
      { open_project_window: () => Promise.reject('display gone') },
      "Couldn't open project window: display gone",
    ],
  ])('explains %s in the notice strip', async (_, commands, message) => {
    chooseSite(commands);
    expect((await screen.findByRole('alert')).textContent).toBe(message);
    expect(screen.queryByRole('status', { name: 'Opening project' })).toBeNull();
  });

  it('does nothing when the dialog is cancelled', async () => {
    const backend = chooseSite({ 'shell.open_folder_dialog': () => null });
    await waitFor(() => expect(backend.callsTo('shell.open_folder_dialog')).toHaveLength(1));
    expect(backend.callsTo('validate_project')).toHaveLength(0);
  });
});

describe('a project without docs', () => {
  const chooseBare = (commands: Record<string, FakeCommand>) => {
    const backend = startPicker({
      'shell.open_folder_dialog': () => SITE.root,
      validate_project: () => ({ ...SITE, has_docs: false }),
      ...commands,
    });
    fireEvent.click(button(/Open folder…/));
    return backend;
  };

  it('offers to initialize docs, then opens the initialised project', async () => {
    const backend = chooseBare({ init_docs: () => SITE });
    expect((await screen.findByText(/but there's no docs yet/)).textContent).toBe("Opened site, but there's no docs yet.");
    expect(backend.callsTo('open_project_window')).toHaveLength(0);
    fireEvent.click(button('Initialize docs'));
    await waitFor(() => expect(backend.callsTo('open_project_window')).toEqual([{ path: SITE.root }]));
    expect(backend.callsTo('init_docs')).toEqual([{ projectRoot: SITE.root }]);
    expect(screen.queryByText(/but there's no docs yet/)).toBeNull();
  });

  it('keeps the offer and shows the error when initialising fails', async () => {
    chooseBare({ init_docs: () => Promise.reject('Permission denied (os error 13)') });
    fireEvent.click(await screen.findByRole('button', { name: 'Initialize docs' }));
    expect((await screen.findByRole('alert')).textContent).toBe("Couldn't initialize docs: Permission denied (os error 13)");
    fireEvent.click(button('Not now'));
    expect(screen.queryByRole('button', { name: 'Initialize docs' })).toBeNull();
  });
});

describe('recent projects', () => {
  it('shows neither section without entries', async () => {
    const backend = startPicker();
    await waitFor(() => expect(backend.callsTo('list_recent')).toHaveLength(1));
    expect(screen.queryByRole('heading', { name: /Pinned|Recent/ })).toBeNull();
  });

  it('summarises each project once, and marks a failed summary unavailable', async () => {
    const backend = startPicker(
      {
        git_sync_status: ({ projectRoot }) =>
          projectRoot === '/home/me/gone'
            ? Promise.reject('No such file or directory (os error 2)')
            : { branch: 'main', upstream: 'origin/main', ahead: 0, behind: 1, fetched: false, fetch_error: null },
        git_status: () => [
          { rel_path: 'a.md', code: ' M' },
          { rel_path: 'b.md', code: '??' },
        ],
      },
      [entry('site'), entry('gone', true)],
    );
    const row = (await screen.findByText('/home/me/site')).closest('li') as HTMLElement;
    await waitFor(() => expect(within(row).getByTitle('1 new commit on the cloud to pull')).toBeTruthy());
    expect(within(row).getByTitle('2 unsaved files in this project').textContent).toContain('2');
    expect(within(row).queryByText('up to date')).toBeNull();
    expect(await screen.findByText('Not available — folder may have moved')).toBeTruthy();
    expect(backend.callsTo('git_sync_status')).toEqual([
      { projectRoot: '/home/me/site', fetch: false },
      { projectRoot: '/home/me/gone', fetch: false },
    ]);

    // A changed list asks only for paths not asked before.
    fireEvent.click(button('Pin site'));
    await screen.findByRole('button', { name: 'Unpin site' });
    expect(backend.callsTo('git_status')).toHaveLength(2);
  });

  it('pins a row into a card and unpins it back, without opening it', async () => {
    const backend = startPicker({}, [entry('site'), entry('notes')]);
    fireEvent.click(await screen.findByRole('button', { name: 'Pin notes' }));
    const card = await screen.findByRole('button', { name: 'Unpin notes' });
    expect(screen.getByRole('heading', { name: 'Pinned' })).toBeTruthy();
    expect(backend.callsTo('set_pinned')).toEqual([{ path: '/home/me/notes', pinned: true }]);
    fireEvent.click(card);
    await screen.findByRole('button', { name: 'Pin notes' });
    expect(backend.callsTo('set_pinned').at(-1)).toEqual({ path: '/home/me/notes', pinned: false });
    expect(screen.queryByRole('heading', { name: 'Pinned' })).toBeNull();
    fireEvent.click(button('Remove site from recent'));
    await waitFor(() => expect(screen.queryByText('/home/me/site')).toBeNull());
    expect(backend.callsTo('open_project_window')).toHaveLength(0);
  });

  it('opens an entry, clears the indicator when its window is ready, and forgets a folder that moved', async () => {
    const backend = startPicker(
      { validate_project: ({ path }) => (path === '/home/me/notes' ? null : { ...SITE, root: path }) },
      [entry('site'), entry('notes')],
    );
    fireEvent.click((await screen.findByText('/home/me/notes')).closest('button') as HTMLElement);
    await waitFor(() => expect(backend.callsTo('open_project_window')).toEqual([{ path: '/home/me/notes' }]));
    expect(backend.callsTo('push_recent')[0]).toMatchObject({
      entry: { path: '/home/me/notes', display_name: 'notes', pinned: false },
    });
    await waitFor(() => expect(backend.callsTo('remove_recent')).toEqual([{ path: '/home/me/notes' }]));
    await waitFor(() => expect(screen.queryByText('/home/me/notes')).toBeNull());
    // The indicator was on the row that is now gone; open another and let its window report ready.
    fireEvent.click(screen.getByText('/home/me/site').closest('button') as HTMLElement);
    expect(await screen.findByRole('status', { name: 'Opening project' })).toBeTruthy();
    emit('project-window:ready', { label: 'project-0', path: '/home/me/elsewhere' });
    expect(screen.queryByRole('status', { name: 'Opening project' })).toBeTruthy();
    emit('project-window:ready', { label: 'project-1', path: '/home/me/site' });
    expect(screen.queryByRole('status', { name: 'Opening project' })).toBeNull();
  });

  it('drops the indicator after five seconds without a ready event, or at once for an existing window', async () => {
    vi.useFakeTimers();
    startPicker({ open_project_window: ({ path }) => windowFor(String(path), path === '/home/me/notes') }, [
      entry('site'),
      entry('notes'),
    ]);
    await act(() => vi.advanceTimersByTimeAsync(0));
    const indicator = () => screen.queryByRole('status', { name: 'Opening project' });
    fireEvent.click(screen.getByText('/home/me/site').closest('button') as HTMLElement);
    await act(() => vi.advanceTimersByTimeAsync(4_900));
    expect(indicator()).toBeTruthy();
    await act(() => vi.advanceTimersByTimeAsync(200));
    expect(indicator()).toBeNull();

    fireEvent.click(screen.getByText('/home/me/notes').closest('button') as HTMLElement);
    expect(indicator()).toBeTruthy();
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(indicator()).toBeNull();
  });
});

describe('account', () => {
  it.each<[string, AccountStatus | 'fails', RegExp]>([
    ['signed in', ADA, /^Signed in as @ada · acmeSign out$/],
    ['signed in without handle or orgs', { ...ADA, handle: null, orgs: [] }, /^Signed in as @youSign out$/],
    ['missing CLI', { status: 'not_installed' }, /^Tolvarine CLI not installed — needed to open cloud projects\.Install$/],
    ['failed whoami', 'fails', /^Tolvarine CLI error: whoami failed$/],
  ])('strip when %s', async (_, status, text) => {
    startPicker({ cli_whoami: () => (status === 'fails' ? Promise.reject('boom') : status) });
    const strip = await screen.findByText(/Signed in as|Tolvarine CLI/);
    expect(strip.parentElement?.textContent).toMatch(text);
    const cloud = button(/Open from cloud…/) as HTMLButtonElement;
    // Disabled, it says why in its own text too, not only in the tooltip a keyboard never sees.
    expect([cloud.disabled, cloud.title, cloud.textContent?.includes('Sign in to browse cloud projects')]).toEqual(
      status !== 'fails' && status.status === 'logged_in'
        ? [false, 'Browse projects from Tolvarine Cloud', false]
        : [true, 'Sign in to browse cloud projects', true],
    );
  });

  it('polls every two seconds after sign-in starts until signed in', async () => {
    vi.useFakeTimers();
    const answers: AccountStatus[] = [{ status: 'logged_out' }, { status: 'logged_out' }, { status: 'logged_out' }, ADA];
    const backend = startPicker({ cli_login: () => null, cli_whoami: () => answers.shift() });
    await act(() => vi.advanceTimersByTimeAsync(0));
    fireEvent.click(button('Sign in'));
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(screen.getByText('Waiting for sign-in to finish in your browser…')).toBeTruthy();
    await act(() => vi.advanceTimersByTimeAsync(1_999));
    expect(backend.callsTo('cli_whoami')).toHaveLength(1);
    await act(() => vi.advanceTimersByTimeAsync(4_001));
    expect(backend.callsTo('cli_whoami')).toHaveLength(4);
    expect(screen.getByText(/Signed in as/).textContent).toBe('Signed in as @ada · acme');
    await act(() => vi.advanceTimersByTimeAsync(10_000));
    expect(backend.callsTo('cli_whoami')).toHaveLength(4);
  });

  it('gives up silently after 90 attempts, and Cancel drops a tick still running', async () => {
    vi.useFakeTimers();
    let late: ((status: AccountStatus) => void) | undefined;
    const backend = startPicker({
      cli_login: () => null,
      cli_whoami: () => (late === undefined ? { status: 'logged_out' } : new Promise((resolve) => (late = resolve))),
    });
    await act(() => vi.advanceTimersByTimeAsync(0));
    fireEvent.click(button('Sign in'));
    await act(() => vi.advanceTimersByTimeAsync(180_000));
    expect(backend.callsTo('cli_whoami')).toHaveLength(91);
    expect(screen.getByText('Not signed in to Tolvarine Cloud')).toBeTruthy();
    expect(screen.queryByRole('alert')).toBeNull();

    // Second round: the first tick hangs; Cancel, then let it answer "signed in".
    late = () => {};
    fireEvent.click(button('Sign in'));
    await act(() => vi.advanceTimersByTimeAsync(2_000));
    fireEvent.click(button('Cancel'));
    await act(async () => late?.(ADA));
    expect(screen.getByText('Not signed in to Tolvarine Cloud')).toBeTruthy();
  });

  it.each<[string, Record<string, FakeCommand>, string, string]>([
    ['sign-in cannot start', { cli_login: () => Promise.reject('Tolvarine CLI not installed — install from https://tolvarine.example') }, 'Sign in', 'Tolvarine CLI not installed — install from https://tolvarine.example'],
    ['sign-out fails', { cli_whoami: () => ADA, cli_logout: () => Promise.reject('network down') }, 'Sign out', 'Sign out failed: network down'],
  ])('shows a notice when %s', async (_, commands, action, message) => {
    startPicker(commands);
    fireEvent.click(await screen.findByRole('button', { name: action }));
    expect((await screen.findByRole('alert')).textContent).toBe(message);
  });

  it('asks for the account again once the CLI is installed', async () => {
    let installed = false;
    const backend = startPicker({
      cli_whoami: () => (installed ? ADA : { status: 'not_installed' }),
      cli_npm_status: () => ({ status: 'available', version: '10.9.2' }),
      cli_install: () => {
        installed = true;
        return '/home/me/.tolvarine/cli';
      },
    });
    fireEvent.click(await screen.findByRole('button', { name: 'Install' }));
    fireEvent.click(await within(screen.getByRole('dialog')).findByRole('button', { name: 'Install' }));
    expect(await screen.findByText(/Signed in as/)).toBeTruthy();
    expect(backend.callsTo('cli_whoami')).toHaveLength(2);
  });
});

describe('cloud projects dialog', () => {
  const REPOS: CloudRepo[] = [
    { ravo_repo_id: 'acme/handbook', project_id: 'p1', name: 'Handbook', folder: 'handbook' },
    { ravo_repo_id: 'acme/api-docs', project_id: 'p2', name: 'API Guide', folder: 'api-docs' },
  ];
  const rows = () => within(screen.getByRole('list', { name: 'Cloud projects' })).queryAllByRole('button');
  const openDialog = async () => {
    const opener = (await screen.findByRole('button', { name: /Open from cloud…/ })) as HTMLButtonElement;
    await waitFor(() => expect(opener.disabled).toBe(false));
    opener.focus();
    fireEvent.click(opener);
    return { opener, dialog: await screen.findByRole('dialog', { name: 'Open from cloud' }) };
  };

  it('filters, clones the chosen repository and offers docs for a clone without them', async () => {
    let finishClone: (path: string) => void = () => {};
    const backend = startPicker({
      cli_whoami: () => ADA,
      cli_repo_list: () => REPOS,
      'shell.open_folder_dialog': () => '/home/me/src',
      cli_repo_clone: () => new Promise((resolve) => (finishClone = resolve)),
      validate_project: () => ({ root: '/home/me/src/api-docs', display_name: 'api-docs', has_docs: false }),
    });
    const { dialog } = await openDialog();
    const filter = within(dialog).getByPlaceholderText('Filter projects…');
    expect(document.activeElement).toBe(filter);
    await waitFor(() => expect(rows()).toHaveLength(2));

    fireEvent.change(filter, { target: { value: 'nothing' } });
    expect(within(dialog).getByText('No projects matching "nothing".')).toBeTruthy();
    fireEvent.change(filter, { target: { value: ' DOCS ' } });
    expect(rows().map((r) => r.textContent)).toEqual(['API Guideacme/api-docs']);

    fireEvent.click(rows()[0] as HTMLElement);
    await waitFor(() => expect(backend.callsTo('cli_repo_clone')).toEqual([{ repoId: 'acme/api-docs', parentDir: '/home/me/src' }]));
    expect(backend.callsTo('shell.open_folder_dialog')).toEqual([{ title: 'Clone "API Guide" into…' }]);
    expect(within(dialog).getByText('Cloning… this can take a moment for large repos.')).toBeTruthy();
    expect((within(dialog).getByRole('button', { name: 'Close' }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(screen.getByRole('dialog')).toBeTruthy();

    await act(async () => finishClone('/home/me/src/api-docs'));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect((await screen.findByText(/but there's no docs yet/)).textContent).toBe("Cloned api-docs, but there's no docs yet.");
    expect(backend.callsTo('validate_project')).toEqual([{ path: '/home/me/src/api-docs' }]);
  });

  it('keeps the dialog open when a clone fails, and closes on Escape with focus back', async () => {
    startPicker({
      cli_whoami: () => ADA,
      cli_repo_list: () => REPOS,
      'shell.open_folder_dialog': () => '/home/me/src',
      cli_repo_clone: () => Promise.reject('destination path already exists'),
    });
    const { opener, dialog } = await openDialog();
    await waitFor(() => expect(rows()).toHaveLength(2));
    fireEvent.click(rows()[0] as HTMLElement);
    expect((await screen.findByRole('alert')).textContent).toBe('Clone failed: destination path already exists');
    expect(within(dialog).getByText('Clone failed: destination path already exists')).toBeTruthy();
    expect(within(dialog).getByText("Pick a project — you'll choose where to clone it next.")).toBeTruthy();
    // Tab stays inside: from the first control backwards to the last row, and on round.
    const close = within(dialog).getByRole('button', { name: 'Close' });
    close.focus();
    fireEvent.keyDown(document, { key: 'Tab', shiftKey: true });
    expect(document.activeElement).toBe(rows()[1]);
    fireEvent.keyDown(document, { key: 'Tab' });
    expect(document.activeElement).toBe(close);
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(document.activeElement).toBe(opener);
  });

  it('opens from the menu even when signed out, and closes with the load error', async () => {
    startPicker({ cli_repo_list: () => Promise.reject('Tolvarine CLI not installed') });
    await screen.findByText('Not signed in to Tolvarine Cloud');
    emit('menu:open-cloud');
    expect(screen.getByRole('dialog', { name: 'Open from cloud' })).toBeTruthy();
    expect((await screen.findByRole('alert')).textContent).toBe("Couldn't load cloud projects: Tolvarine CLI not installed");
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('says so when the account has no projects', async () => {
    startPicker({ cli_whoami: () => ADA, cli_repo_list: () => [] });
    emit('menu:open-cloud');
    expect(await screen.findByText('No projects available — create one in the Tolvarine web app.')).toBeTruthy();
  });
});
