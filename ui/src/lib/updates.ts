// Periodic update check of the picker and project windows.
import { openUpdaterWindow } from './commands';
import type { AvailableUpdate } from './types';

export const SKIPPED_VERSION_KEY = 'vimora-docs-skip-version';
export const FIRST_UPDATE_CHECK_MS = 5_000;
export const UPDATE_CHECK_PERIOD_MS = 6 * 60 * 60 * 1000;

/**
 * Asks the shell's updater facility for an update. The facility is not
 * wired up yet, so this always answers "no update".
 */
export async function checkForUpdate(): Promise<AvailableUpdate | null> {
  return null;
}

export function readSkippedVersion(): string | null {
  try {
    return window.localStorage.getItem(SKIPPED_VERSION_KEY);
  } catch {
    return null;
  }
}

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
