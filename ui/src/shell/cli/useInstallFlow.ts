import { useCallback, useLayoutEffect, useState } from 'react';
import { listen } from '../../platform/bridge';
import { cliInstall, cliInstallNode, cliNpmStatus } from '../../platform/commands';
import { useRequests } from '../../ui/requests';
import { useLatest } from '../../ui/useLatest';
import { appendCapped, CLI_LINE_CAP, lineText, NODE_LINE_CAP } from './format';

export type InstallState =
  | { kind: 'checking' }
  | { kind: 'needs_node' }
  | { kind: 'installing_node'; downloaded: number; total: number; lines: string[] }
  | { kind: 'ready'; npmVersion: string }
  | { kind: 'installing'; lines: string[] }
  | { kind: 'installed' }
  | { kind: 'failed'; message: string; lines: string[] };

const byteCount = (v: unknown) => (typeof v === 'number' && Number.isFinite(v) && v > 0 ? v : 0);

/**
 * The install dialog's state machine. Every action supersedes the one before:
 * answers and events of an older one no longer touch the state.
 */
export function useInstallFlow(open: boolean, onInstalled: () => void) {
  const [state, setState] = useState<InstallState>({ kind: 'checking' });
  const requests = useRequests();
  const installed = useLatest(onInstalled);

  const check = useCallback(async () => {
    const current = requests.latest();
    setState({ kind: 'checking' });
    let next: InstallState;
    try {
      const npm = await cliNpmStatus();
      next = npm.status === 'available' ? { kind: 'ready', npmVersion: String(npm.version ?? '') } : { kind: 'needs_node' };
    } catch {
      next = { kind: 'needs_node' };
    }
    if (current()) setState(next);
  }, [requests]);

  const installNode = useCallback(async () => {
    const current = requests.latest();
    let progress = { downloaded: 0, total: 0 };
    let lines: string[] = [];
    const show = () => current() && setState({ kind: 'installing_node', ...progress, lines });
    show();
    const offProgress = listen('node-install:progress', (p) => {
      progress = { downloaded: byteCount(p?.downloaded), total: byteCount(p?.total) };
      show();
    });
    const offLine = listen('node-install:line', (line) => {
      lines = appendCapped(lines, lineText(line), NODE_LINE_CAP);
      show();
    });
    let failure: string | null = null;
    try {
      await cliInstallNode();
    } catch (e) {
      failure = String(e);
    } finally {
      offProgress();
      offLine();
    }
    if (!current()) return;
    if (failure === null) void check();
    else setState({ kind: 'failed', message: failure, lines: [] });
  }, [check, requests]);

  const installCli = useCallback(async () => {
    const current = requests.latest();
    let lines: string[] = [];
    setState({ kind: 'installing', lines });
    const off = listen('cli-install:line', (line) => {
      lines = appendCapped(lines, lineText(line), CLI_LINE_CAP);
      if (current()) setState({ kind: 'installing', lines });
    });
    try {
      await cliInstall();
    } catch (e) {
      if (current()) setState({ kind: 'failed', message: String(e), lines });
      return;
    } finally {
      off();
    }
    if (current()) setState({ kind: 'installed' });
    // The CLI is in place whatever the dialog shows now.
    installed.current();
  }, [requests, installed]);

  // A Node download goes on while the dialog is closed; reopened, the dialog shows it
  // rather than offering a second one. Anything else starts over with a check, before
  // paint so the previous state never flashes.
  const downloading = useLatest(state.kind === 'installing_node');
  useLayoutEffect(() => {
    // eslint-disable-next-line react-hooks/set-state-in-effect
    if (open && !downloading.current) void check();
  }, [open, check, downloading]);

  return { state, check, installNode, installCli };
}
