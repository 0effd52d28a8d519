import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { installFakeBackend, type FakeCommand } from '../test/fakeBackend';
import { SKIPPED_VERSION_KEY } from './updater/updates';
import type { AvailableUpdate } from '../platform/types';
import { AUTO_CLOSE_MS, SHOW_DELAY_MS, Updater } from './Updater';

const MIB = 1024 * 1024;

const NOTES = [
  '# Tolvarine Docs 0.4.0',
  '## Fixes',
  '- Faster `list_docs`',
  '- See [the changelog](https://tolvarine.example/changes)',
  '',
  '<b>raw</b> html stays out',
].join('\n');

const update = (over: Partial<AvailableUpdate> = {}): AvailableUpdate => ({
  version: '0.4.0',
  currentVersion: '0.3.8',
  date: '2025-03-01T10:00:00Z',
  body: NOTES,
  managed: null,
  ...over,
});

function deferred<T>() {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

function startUpdater(commands: Record<string, FakeCommand>) {
  const backend = installFakeBackend({
    show_current_window: () => null,
    'shell.close': () => null,
    'shell.restart': () => null,
    'shell.open_external': () => null,
    ...commands,
  });
  render(<Updater />);
  return backend;
}

const advance = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));
const emit = (event: string, payload: unknown) => act(() => window.__tolvarineEmit?.(event, payload));
const text = () => document.body.textContent ?? '';
const bar = () => Number(screen.getByRole('progressbar').getAttribute('aria-valuenow'));

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  delete window.webkit;
  localStorage.clear();
});

describe('updater window', () => {
  it('offers an update with its rendered notes and skips its version on "Later"', async () => {
    const backend = startUpdater({ 'shell.updater_check': () => update() });
    await advance(0);
    expect(screen.getByRole('heading', { name: 'Update to 0.4.0' })).toBeTruthy();
    expect(screen.getByText("You're on 0.3.8")).toBeTruthy();
    // A quick answer shows the window with the result, once, and no spinner was shown.
    expect(backend.callsTo('show_current_window')).toHaveLength(1);
    await advance(SHOW_DELAY_MS);
    expect(backend.callsTo('show_current_window')).toHaveLength(1);

    const notes = screen.getByTestId('release-notes');
    // The notes' headings sit one level below the view's own title, its only h1.
    expect(notes.querySelector('h1')).toBeNull();
    expect(notes.querySelector('h2')?.textContent).toBe('Tolvarine Docs 0.4.0');
    expect(notes.querySelector('h3')?.textContent).toBe('Fixes');
    expect(document.querySelectorAll('h1')).toHaveLength(1);
    expect(notes.querySelector('li code')?.textContent).toBe('list_docs');
    expect(notes.querySelector('b')).toBeNull();
    expect(notes.textContent).not.toContain('<b>');
    const link = notes.querySelector('a')!;
    fireEvent.click(link);
    await advance(0);
    expect(backend.callsTo('shell.open_external')).toEqual([{ target: 'https://tolvarine.example/changes' }]);

    fireEvent.click(screen.getByRole('button', { name: 'Later' }));
    await advance(0);
    expect(localStorage.getItem(SKIPPED_VERSION_KEY)).toBe('0.4.0');
    expect(backend.callsTo('shell.close')).toHaveLength(1);
  });

  it('shows the spinner after 600 ms of checking, then the result', async () => {
    const answer = deferred<AvailableUpdate | null>();
    const backend = startUpdater({ 'shell.updater_check': () => answer.promise });
    await advance(SHOW_DELAY_MS - 1);
    expect(text()).toContain('Checking for updates…');
    expect(backend.callsTo('show_current_window')).toHaveLength(0);
    await advance(1);
    expect(backend.callsTo('show_current_window')).toHaveLength(1);

    answer.resolve(update({ body: '' }));
    await advance(0);
    expect(text()).toContain('No release notes provided.');
    expect(backend.callsTo('show_current_window')).toHaveLength(2);
  });

  it('closes by itself 1.8 s after finding no update, storing nothing', async () => {
    const backend = startUpdater({ 'shell.updater_check': () => null });
    await advance(0);
    expect(text()).toContain("You're on the latest version.");
    expect(text()).toContain('This window will close automatically.');
    await advance(AUTO_CLOSE_MS - 1);
    expect(backend.callsTo('shell.close')).toHaveLength(0);
    await advance(1);
    expect(backend.callsTo('shell.close')).toHaveLength(1);
    expect(localStorage.getItem(SKIPPED_VERSION_KEY)).toBeNull();
  });

  it('shows a failed check and closes on Escape without skipping anything', async () => {
    const backend = startUpdater({
      'shell.updater_check': () => Promise.reject('download failed: HTTP 404 Not Found for https://x/latest.json'),
    });
    await advance(0);
    expect(text()).toContain("Couldn't check for updates");
    expect(text()).toContain('download failed: HTTP 404 Not Found for https://x/latest.json');
    fireEvent.keyDown(window, { key: 'Escape' });
    await advance(0);
    expect(backend.callsTo('shell.close')).toHaveLength(1);
    expect(localStorage.getItem(SKIPPED_VERSION_KEY)).toBeNull();
  });

  it('installs with progress from the download events, then restarts', async () => {
    const install = deferred<null>();
    const backend = startUpdater({
      'shell.updater_check': () => update(),
      'shell.updater_install': () => install.promise,
    });
    await advance(0);
    fireEvent.click(screen.getByRole('button', { name: 'Install and restart' }));
    await advance(0);
    expect(backend.callsTo('shell.updater_install')).toEqual([{ version: '0.4.0' }]);
    expect(screen.getByRole('heading', { name: 'Installing 0.4.0…' })).toBeTruthy();
    expect(text()).toContain('Downloading…');
    expect(text()).toContain('The app will restart automatically when the install finishes.');
    expect(bar()).toBe(30);

    // Escape does not interrupt an install.
    fireEvent.keyDown(window, { key: 'Escape' });
    await advance(0);
    expect(backend.callsTo('shell.close')).toHaveLength(0);

    emit('updater:started', { total: 20 * MIB });
    expect(text()).toContain('0 / 20 MB');
    emit('updater:progress', { chunk: 10 * MIB });
    expect(text()).toContain('10 / 20 MB');
    expect(bar()).toBe(50);
    emit('updater:progress', { chunk: 5.5 * MIB });
    expect(text()).toContain('15.5 / 20 MB');
    emit('updater:finished', null);
    expect(text()).toContain('20 / 20 MB');
    expect(bar()).toBe(100);

    expect(backend.callsTo('shell.restart')).toHaveLength(0);
    install.resolve(null);
    await advance(0);
    expect(backend.callsTo('shell.restart')).toHaveLength(1);
  });

  it('installed by the system, shows what is new and where to update, and never installs', async () => {
    const managed = "Tolvarine Docs is installed by your system's package manager, so it is updated there: sudo apt update && sudo apt install --only-upgrade tolvarine-docs";
    const backend = startUpdater({ 'shell.updater_check': () => update({ managed }) });
    await advance(0);
    expect(screen.getByRole('heading', { name: 'Update to 0.4.0' })).toBeTruthy();
    expect(screen.getByRole('note').textContent).toBe(managed);
    expect(screen.queryByRole('button', { name: 'Install and restart' })).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'OK' }));
    await advance(0);
    expect([backend.callsTo('shell.updater_install'), backend.callsTo('shell.close').length]).toEqual([[], 1]);
  });

  it('keeps the count without a total and ignores events once the install is over', async () => {
    const install = deferred<null>();
    startUpdater({ 'shell.updater_check': () => update(), 'shell.updater_install': () => install.promise });
    await advance(0);
    fireEvent.click(screen.getByRole('button', { name: 'Install and restart' }));
    await advance(0);
    emit('updater:started', { total: null });
    emit('updater:progress', { chunk: 4096 });
    emit('updater:finished', null);
    expect(text()).toContain('Downloading…');
    expect(bar()).toBe(30);

    install.reject('update not installed: the signature does not match the package');
    await advance(0);
    expect(text()).toContain("Couldn't check for updates");
    expect(text()).toContain('update not installed: the signature does not match the package');
    emit('updater:progress', { chunk: 4096 });
    expect(screen.queryByRole('progressbar')).toBeNull();
  });

  it('a failed install still skips the version when the window is closed', async () => {
    const backend = startUpdater({
      'shell.updater_check': () => update({ version: '2.0.0' }),
      'shell.updater_install': () => Promise.reject('download failed: HTTP 503 Service Unavailable for https://x/p'),
    });
    await advance(0);
    fireEvent.click(screen.getByRole('button', { name: 'Install and restart' }));
    await advance(0);
    fireEvent.click(screen.getByRole('button', { name: 'Close' }));
    await advance(0);
    expect(localStorage.getItem(SKIPPED_VERSION_KEY)).toBe('2.0.0');
    expect(backend.callsTo('shell.close')).toHaveLength(1);
    expect(backend.callsTo('shell.restart')).toHaveLength(0);
  });
});
