import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { listen } from '../../lib/bridge';
import { cliInstall, cliInstallNode, cliNpmStatus } from '../../lib/commands';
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
 * The install dialog's state machine. Every opening and every action starts a
 * new generation; answers and events of an older one no longer touch the state
 * (a Node download goes on when the dialog closes, and may end after it reopened).
 */
export function useInstallFlow(open: boolean, onInstalled: () => void) {
  const [state, setState] = useState<InstallState>({ kind: 'checking' });
  const generation = useRef(0);
  const live = useRef(true);
  const installed = useRef(onInstalled);
  installed.current = onInstalled;

  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
      generation.current += 1;
    };
  }, []);

  const begin = () => ++generation.current;
  const current = (gen: number) => live.current && gen === generation.current;

  const check = useCallback(async () => {
    const gen = begin();
    setState({ kind: 'checking' });
    let next: InstallState;
    try {
      const npm = await cliNpmStatus();
      next = npm.status === 'available' ? { kind: 'ready', npmVersion: String(npm.version ?? '') } : { kind: 'needs_node' };
    } catch {
      next = { kind: 'needs_node' };
    }
    if (current(gen)) setState(next);
  }, []);

  const installNode = useCallback(async () => {
    const gen = begin();
    let progress = { downloaded: 0, total: 0 };
    let lines: string[] = [];
    const show = () => current(gen) && setState({ kind: 'installing_node', ...progress, lines });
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
    if (!current(gen)) return;
    if (failure === null) void check();
    else setState({ kind: 'failed', message: failure, lines: [] });
  }, [check]);

  const installCli = useCallback(async () => {
    const gen = begin();
    let lines: string[] = [];
    setState({ kind: 'installing', lines });
    const off = listen('cli-install:line', (line) => {
      lines = appendCapped(lines, lineText(line), CLI_LINE_CAP);
      if (current(gen)) setState({ kind: 'installing', lines });
    });
    try {
      await cliInstall();
    } catch (e) {
      if (current(gen)) setState({ kind: 'failed', message: String(e), lines });
      return;
    } finally {
      off();
    }
    if (current(gen)) setState({ kind: 'installed' });
    // The CLI is in place whatever the dialog shows now.
    installed.current();
  }, []);

  // Before paint, so a reopened dialog never flashes its previous state.
  useLayoutEffect(() => {
    if (open) void check();
  }, [open, check]);

  return { state, check, installNode, installCli };
}
