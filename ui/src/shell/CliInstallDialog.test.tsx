import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { useState } from 'react';
import { installFakeBackend, type FakeCommand } from '../test/fakeBackend';
import { NODE_DOWNLOAD_URL } from '../platform/settings';
import { CliInstallDialog } from './CliInstallDialog';
import { INSTALL_COMMAND } from './cli/format';

interface Deferred {
  promise: Promise<unknown>;
  resolve: (v?: unknown) => void;
  reject: (e: unknown) => void;
}

function deferred(): Deferred {
  let resolve!: Deferred['resolve'];
  let reject!: Deferred['reject'];
  const promise = new Promise((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

const NPM_OK = { status: 'available', version: '10.9.2' };

/** The dialog inside a host that opens and closes it like the picker does. */
function startDialog(commands: Record<string, FakeCommand>) {
  const backend = installFakeBackend({ 'shell.open_external': () => null, ...commands });
  const onInstalled = vi.fn();
  const onClose = vi.fn();
  let setOpen!: (open: boolean) => void;
  function Host() {
    const [open, set] = useState(true);
    setOpen = set;
    return (
      <CliInstallDialog
        open={open}
        onClose={() => {
          onClose();
          set(false);
        }}
        onInstalled={onInstalled}
      />
    );
  }
  render(<Host />);
  return { backend, onInstalled, onClose, reopen: () => act(() => setOpen(true)) };
}

const emit = (event: string, payload: unknown) => act(() => window.__tolvarineEmit?.(event, payload));
const button = (name: string | RegExp) => screen.getByRole('button', { name });
const dialog = () => screen.queryByRole('dialog');
const logText = () => screen.getByRole('log').textContent ?? '';
const pressEscape = () => fireEvent.keyDown(document.activeElement ?? document.body, { key: 'Escape' });

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  delete window.webkit;
});

describe('install dialog with npm present', () => {
  it('checks, installs while streaming npm output, and reports the CLI installed', async () => {
    const install = deferred();
    const { backend, onInstalled, onClose } = startDialog({
      cli_npm_status: () => NPM_OK,
      cli_install: () => install.promise,
    });
    expect(screen.getByText('Checking your system…')).toBeTruthy();
    expect(await screen.findByText('npm 10.9.2 detected')).toBeTruthy();

    fireEvent.click(button('Install'));
    expect(await screen.findByText('Installing — this usually takes 20-60 seconds…')).toBeTruthy();
    expect(logText()).toBe('Spawning npm…');
    await waitFor(() => expect(backend.callsTo('cli_install')).toHaveLength(1));

    // While npm runs the dialog cannot be closed by any means.
    expect((button('Close') as HTMLButtonElement).disabled).toBe(true);
    pressEscape();
    fireEvent.mouseDown(dialog()!.parentElement!);
    expect(onClose).not.toHaveBeenCalled();

    // An installer that prints 600 lines leaves the last 500.
    for (let i = 1; i <= 600; i++) emit('cli-install:line', `added package ${i}`);
    const lines = logText().split('\n');
    expect(lines).toHaveLength(500);
    expect(lines[0]).toBe('added package 101');
    expect(lines.at(-1)).toBe('added package 600');

    await act(async () => install.resolve('/home/me/.tolvarine/cli'));
    expect(await screen.findByText('CLI installed. You can sign in now.')).toBeTruthy();
    expect(onInstalled).toHaveBeenCalledTimes(1);
    // Lines after the command has answered belong to nobody.
    emit('cli-install:line', 'late line');
    expect(screen.queryByRole('log')).toBeNull();

    fireEvent.click(button('Continue'));
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(dialog()).toBeNull();
  });

  it('shows a failed install with its output, the manual command, and tries the CLI install again', async () => {
    let attempt = 0;
    const { backend, onInstalled } = startDialog({
      cli_npm_status: () => NPM_OK,
      cli_install: async () => {
        attempt += 1;
        for (let i = 1; i <= 40; i++) window.__tolvarineEmit?.('cli-install:line', `npm ERR! ${attempt}.${i}`);
        if (attempt === 1) throw 'npm install exited with status 243';
        return '/home/me/.tolvarine/cli';
      },
    });
    fireEvent.click(await screen.findByRole('button', { name: 'Install' }));
    expect((await screen.findByRole('alert')).textContent).toBe('npm install exited with status 243');
    const shown = logText().split('\n');
    expect(shown).toEqual(Array.from({ length: 30 }, (_, i) => `npm ERR! 1.${i + 11}`));
    expect(screen.getByText(INSTALL_COMMAND)).toBeTruthy();
    expect(onInstalled).not.toHaveBeenCalled();

    fireEvent.click(button('Try again'));
    expect(await screen.findByText('CLI installed. You can sign in now.')).toBeTruthy();
    expect(backend.callsTo('cli_install')).toHaveLength(2);
    expect(onInstalled).toHaveBeenCalledTimes(1);
  });

  it('copies the install command and reads "Copied!" for two seconds; a failed copy stays silent', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const writeText = vi.fn<(text: string) => Promise<void>>().mockResolvedValue(undefined);
    vi.stubGlobal('navigator', { ...navigator, clipboard: { writeText } });
    startDialog({ cli_npm_status: () => NPM_OK });
    await act(async () => {});
    const copy = button('Copy command');
    expect(copy.title).toBe('Copy the install command to run yourself in a terminal');

    await act(async () => fireEvent.click(copy));
    expect(writeText).toHaveBeenCalledWith(INSTALL_COMMAND);
    expect(copy.textContent).toBe('Copied!');
    act(() => vi.advanceTimersByTime(1_999));
    expect(copy.textContent).toBe('Copied!');
    act(() => vi.advanceTimersByTime(1));
    expect(copy.textContent).toBe('Copy command');

    writeText.mockRejectedValueOnce(new Error('not allowed'));
    await act(async () => fireEvent.click(copy));
    expect(copy.textContent).toBe('Copy command');
  });
});

describe('install dialog without npm', () => {
  it.each([
    ['npm is not installed', () => ({ status: 'not_installed' })],
    ['npm fails to run', () => ({ status: 'error', message: 'npm spawn failed: Permission denied (os error 13)' })],
    ['the status query fails', () => Promise.reject('backend unavailable')],
  ])('offers a private Node.js when %s', async (_, status) => {
    startDialog({ cli_npm_status: status });
    expect(await screen.findByRole('button', { name: /Install Node automatically \(~30 MB\)/ })).toBeTruthy();
    expect(button('Re-check')).toBeTruthy();
  });

  it('downloads Node with progress, then checks again and is ready to install', async () => {
    const download = deferred();
    let npm: unknown = { status: 'not_installed' };
    const { backend } = startDialog({
      cli_npm_status: () => npm,
      cli_install_node: () => download.promise,
    });
    fireEvent.click(await screen.findByRole('button', { name: /Install Node automatically/ }));
    expect(await screen.findByText('Downloading Node.js…')).toBeTruthy();
    const bar = () => (screen.getByRole('progressbar').firstElementChild as HTMLElement).style.width;

    expect(screen.getByText('0 MB downloaded')).toBeTruthy();
    emit('node-install:progress', { downloaded: 512_000, total: 0 });
    expect(screen.getByText('500 KB downloaded')).toBeTruthy();
    expect(screen.getByText('starting…')).toBeTruthy();
    expect(bar()).toBe('10%');

    emit('node-install:progress', { downloaded: 1_572_864, total: 31_457_280 });
    expect(screen.getByText('1.5 MB / 30.0 MB')).toBeTruthy();
    expect(screen.getByText('5%')).toBeTruthy();
    expect(bar()).toBe('5.0%');
    expect(screen.queryByRole('log')).toBeNull();

    // At most the newest 31 lines are kept.
    for (let i = 1; i <= 40; i++) emit('node-install:line', `line ${i}`);
    expect(logText().split('\n')).toEqual(Array.from({ length: 31 }, (_, i) => `line ${i + 10}`));

    npm = NPM_OK;
    await act(async () => download.resolve('/home/me/.tolvarine/node'));
    expect(await screen.findByText('npm 10.9.2 detected')).toBeTruthy();
    expect(backend.callsTo('cli_npm_status')).toHaveLength(2);
    // The subscriptions ended with the command.
    emit('node-install:progress', { downloaded: 1, total: 2 });
    expect(screen.queryByRole('progressbar')).toBeNull();
  });

  it('shows a failed Node install without lines, and "Try again" installs the CLI', async () => {
    const { backend } = startDialog({
      cli_npm_status: () => ({ status: 'not_installed' }),
      cli_install_node: async () => {
        window.__tolvarineEmit?.('node-install:line', 'Extracting archive…');
        throw 'untar: unexpected end of file';
      },
      cli_install: () => Promise.reject('npm not found. Install Node.js from https://nodejs.org first.'),
    });
    fireEvent.click(await screen.findByRole('button', { name: /Install Node automatically/ }));
    expect((await screen.findByRole('alert')).textContent).toBe('untar: unexpected end of file');
    expect(screen.queryByRole('log')).toBeNull();

    fireEvent.click(button('Try again'));
    await waitFor(() =>
      expect(screen.getByRole('alert').textContent).toBe('npm not found. Install Node.js from https://nodejs.org first.'),
    );
    expect(backend.callsTo('cli_install')).toHaveLength(1);
    expect(backend.callsTo('cli_install_node')).toHaveLength(1);
  });

  it('opens the Node.js download page in the browser and re-checks on request', async () => {
    let npm: unknown = { status: 'not_installed' };
    const { backend } = startDialog({ cli_npm_status: () => npm });
    fireEvent.click(await screen.findByRole('link', { name: /I'll install it myself/ }));
    await waitFor(() => expect(backend.callsTo('shell.open_external')).toEqual([{ target: NODE_DOWNLOAD_URL }]));

    npm = NPM_OK;
    fireEvent.click(button('Re-check'));
    expect(await screen.findByText('npm 10.9.2 detected')).toBeTruthy();
  });
});

describe('closing', () => {
  it('Escape closes while Node downloads; reopening shows the same download, which then checks again', async () => {
    const download = deferred();
    let npm: unknown = { status: 'not_installed' };
    const { backend, onClose, reopen } = startDialog({
      cli_npm_status: () => npm,
      cli_install_node: () => download.promise,
    });
    fireEvent.click(await screen.findByRole('button', { name: /Install Node automatically/ }));
    await screen.findByText('Downloading Node.js…');
    pressEscape();
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(dialog()).toBeNull();

    emit('node-install:progress', { downloaded: 10, total: 100 });
    reopen();
    expect(screen.getByText('Downloading Node.js…')).toBeTruthy();
    expect(screen.getByRole('progressbar').getAttribute('aria-valuenow')).toBe('10');
    expect(screen.queryByRole('button', { name: /Install Node automatically/ })).toBeNull();
    expect(backend.callsTo('cli_install_node')).toHaveLength(1);

    npm = NPM_OK;
    await act(async () => download.resolve('/home/me/.tolvarine/node'));
    await screen.findByText('npm 10.9.2 detected');
    expect(backend.callsTo('cli_npm_status')).toHaveLength(2);
  });

  it.each([
    ['the close button', () => fireEvent.click(button('Close'))],
    ['Escape', pressEscape],
    ['a press outside the panel', () => fireEvent.mouseDown(dialog()!.parentElement!)],
  ])('%s closes the dialog when npm is ready', async (_, close) => {
    const { onClose } = startDialog({ cli_npm_status: () => NPM_OK });
    await screen.findByText('npm 10.9.2 detected');
    close();
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});
