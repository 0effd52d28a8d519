import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { installFakeBackend, type FakeCommand } from '../test/fakeBackend';
import { CliNotice } from './CliNotice';
import { Root } from './Root';

const emit = (event: string, payload: unknown) => act(() => window.__tolvarineEmit?.(event, payload));
const button = (name: string) => screen.getByRole('button', { name });
const notice = () => screen.queryByRole('alertdialog');

function deferred() {
  let resolve!: (v?: unknown) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

afterEach(() => {
  cleanup();
  delete window.webkit;
});

function renderNotice(commands: Record<string, FakeCommand> = {}) {
  const backend = installFakeBackend(commands);
  const onDismiss = vi.fn();
  const onUpdated = vi.fn();
  render(<CliNotice current="0.9.4" required="0.9.5" onDismiss={onDismiss} onUpdated={onUpdated} />);
  return { backend, onDismiss, onUpdated };
}

describe('update notice', () => {
  it('names both versions, focuses "Update now" and dismisses with Later or Escape before anything below sees it', () => {
    const below = vi.fn();
    document.addEventListener('keydown', below);
    const { onDismiss } = renderNotice();
    expect(screen.getByText(/This app needs CLI/).textContent).toBe(
      'This app needs CLI 0.9.5 or newer to push to cloud projects. You have 0.9.4.',
    );
    expect(document.activeElement).toBe(button('Update now'));
    expect(button('Later').title).toBe('Esc');

    fireEvent.keyDown(document.activeElement!, { key: 'Escape' });
    expect(onDismiss).toHaveBeenCalledTimes(1);
    expect(below).not.toHaveBeenCalled();
    fireEvent.click(button('Later'));
    expect(onDismiss).toHaveBeenCalledTimes(2);
    document.removeEventListener('keydown', below);
  });

  it('streams npm output while updating, ignores Escape, and offers Retry and Later after a failure', async () => {
    const install = deferred();
    const { backend, onDismiss, onUpdated } = renderNotice({ cli_install: () => install.promise });
    fireEvent.click(button('Update now'));
    await waitFor(() => expect(backend.callsTo('cli_install')).toHaveLength(1));
    expect(screen.getByRole('log').textContent).toBe('Starting npm install…');
    expect(screen.getByText('Updating…')).toBeTruthy();
    expect(screen.queryByRole('button')).toBeNull();

    fireEvent.keyDown(document.body, { key: 'Escape' });
    expect(onDismiss).not.toHaveBeenCalled();

    // No cap on the notice's log.
    for (let i = 1; i <= 510; i++) emit('cli-install:line', `line ${i}`);
    expect(screen.getByRole('log').textContent?.split('\n')).toHaveLength(510);

    await act(async () => install.reject('npm install exited with status 1'));
    expect(screen.getByRole('alert').textContent).toBe('npm install exited with status 1');
    expect(screen.getByRole('log').textContent?.split('\n')).toHaveLength(510);
    expect(document.activeElement).toBe(button('Retry'));
    expect(onUpdated).not.toHaveBeenCalled();
    fireEvent.click(button('Later'));
    expect(onDismiss).toHaveBeenCalledTimes(1);
  });
});

describe('update notice in a window', () => {
  function startPickerWindow(versions: (string | null)[]) {
    window.history.replaceState(null, '', '/index.html');
    const queue = [...versions];
    return installFakeBackend({
      cli_version: () => (queue.length > 1 ? queue.shift() : queue[0]),
      cli_install: () => {
        window.__tolvarineEmit?.('cli-install:line', 'changed 12 packages in 3s');
        return '/home/me/.tolvarine/cli';
      },
      cli_whoami: () => ({ status: 'logged_out' }),
      list_recent: () => [],
      show_current_window: () => null,
      'shell.set_title': () => null,
      'shell.set_background': () => null,
      'shell.set_theme': () => null,
    });
  }

  it.each([
    ['meets the minimum', '0.9.6'],
    ['can no longer be read', null],
  ])('goes away after an update when the version read again %s', async (_, after) => {
    const backend = startPickerWindow(['0.9.4', after]);
    render(<Root />);
    fireEvent.click(await screen.findByRole('button', { name: 'Update now' }));
    await waitFor(() => expect(notice()).toBeNull());
    expect(backend.callsTo('cli_version')).toHaveLength(2);
    expect(backend.callsTo('cli_install')).toHaveLength(1);
  });

  it('stays with a message and Retry when the CLI still reports an old version', async () => {
    startPickerWindow(['0.9.4']);
    render(<Root />);
    fireEvent.click(await screen.findByRole('button', { name: 'Update now' }));
    expect((await screen.findByRole('alert')).textContent).toBe(
      'The update finished, but the CLI still reports a version older than 0.9.5.',
    );
    expect(screen.getByRole('log').textContent).toBe('changed 12 packages in 3s');
    fireEvent.click(button('Later'));
    expect(notice()).toBeNull();
  });
});
