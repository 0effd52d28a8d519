// The shell's updater facility and the periodic update check of the picker and
// project windows.
import { invoke, listen } from '../../platform/bridge';
import { openUpdaterWindow } from '../../platform/commands';
import { readStored, writeStored } from '../../platform/storage';
import type { AvailableUpdate } from '../../platform/types';

export const SKIPPED_VERSION_KEY = 'vimora-docs-skip-version';
export const FIRST_UPDATE_CHECK_MS = 5_000;
export const UPDATE_CHECK_PERIOD_MS = 6 * 60 * 60 * 1000;

/** Asks the update feed for a version newer than this one; null when there is none. */
export const checkForUpdate = () => invoke('shell.updater_check');

/** What the download reports while it runs. */
export type InstallEvent =
  | { event: 'started'; total: number | null }
  | { event: 'progress'; chunk: number }
  | { event: 'finished' };

/**
 * Downloads, verifies and installs `update`; resolves once the new executable is in
 * place. Events arrive through `onEvent` until then.
 */
export async function downloadAndInstall(
  update: AvailableUpdate,
  onEvent: (e: InstallEvent) => void,
): Promise<void> {
  const stops = [
    listen('updater:started', (p) => onEvent({ event: 'started', total: p?.total ?? null })),
    listen('updater:progress', (p) => onEvent({ event: 'progress', chunk: p.chunk })),
    listen('updater:finished', () => onEvent({ event: 'finished' })),
  ];
  try {
    await invoke('shell.updater_install', { version: update.version });
  } finally {
    for (const stop of stops) stop();
  }
}

/** Closes every window and starts the installed executable again. */
export const relaunch = () => invoke('shell.restart');

export const readSkippedVersion = (): string | null => readStored(SKIPPED_VERSION_KEY);

/** A refused write is dropped: the periodic check just asks again. */
export const writeSkippedVersion = (version: string): void => writeStored(SKIPPED_VERSION_KEY, version);

export interface UpdateCheckDeps {
  check: () => Promise<AvailableUpdate | null>;
  skippedVersion: () => string | null;
  openUpdater: () => Promise<unknown>;
}

const defaultDeps: UpdateCheckDeps = {
  check: checkForUpdate,
  skippedVersion: readSkippedVersion,
  openUpdater: openUpdaterWindow,
};

/**
 * Checks 5 s from now and then every 6 h; opens the updater window for an
 * update that is not the skipped version. Returns the stop function; a check
 * still in flight when stopped does nothing.
 */
export function startUpdateChecks(deps: UpdateCheckDeps = defaultDeps): () => void {
  let stopped = false;
  let interval: ReturnType<typeof setInterval> | undefined;

  const run = async () => {
    try {
      const update = await deps.check();
      if (stopped || !update) return;
      if (update.version === deps.skippedVersion()) return;
      await deps.openUpdater();
    } catch {
      // Background check: failures stay silent.
    }
  };

  const first = setTimeout(() => {
    void run();
    interval = setInterval(() => void run(), UPDATE_CHECK_PERIOD_MS);
  }, FIRST_UPDATE_CHECK_MS);

  return () => {
    stopped = true;
    clearTimeout(first);
    if (interval !== undefined) clearInterval(interval);
  };
}
