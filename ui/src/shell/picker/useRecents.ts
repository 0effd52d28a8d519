import { useCallback, useEffect, useRef, useState } from 'react';
import { gitMergeState, gitStatus, gitSyncStatus, listRecent } from '../../platform/commands';
import type { RecentEntry } from '../../platform/types';
import { useRequests } from '../../ui/requests';
import type { ProjectStatus } from './rules';

const ignore = () => {};

async function summarise(path: string): Promise<ProjectStatus> {
  try {
    const [sync, changed, merge] = await Promise.all([
      gitSyncStatus(path, false),
      gitStatus(path),
      gitMergeState(path),
    ]);
    return {
      branch: sync.branch,
      ahead: sync.ahead,
      behind: sync.behind,
      changes: changed.length,
      mergeInProgress: merge.in_progress,
    };
  } catch {
    return 'unavailable';
  }
}

/**
 * The recent list and the git summary of each entry. Each path's summary is
 * asked for once per mounted picker.
 */
export function useRecents() {
  const [recents, setRecents] = useState<RecentEntry[]>([]);
  const [statuses, setStatuses] = useState<ReadonlyMap<string, ProjectStatus>>(new Map());
  const requested = useRef(new Set<string>());
  const requests = useRequests();

  useEffect(() => {
    const current = requests.concurrent();
    listRecent()
      .then((list) => current() && setRecents(list))
      .catch(ignore);
  }, [requests]);

  // Unanswered when the picker unmounts: a remount (development's double mount) asks again.
  const pending = useRef(new Set<string>());
  useEffect(
    () => () => {
      for (const path of pending.current) requested.current.delete(path);
      pending.current.clear();
    },
    [],
  );

  useEffect(() => {
    for (const { path } of recents) {
      if (requested.current.has(path)) continue;
      requested.current.add(path);
      pending.current.add(path);
      const current = requests.concurrent();
      void summarise(path).then((status) => {
        pending.current.delete(path);
        if (current()) setStatuses((prev) => new Map(prev).set(path, status));
      });
    }
  }, [recents, requests]);

  /** Adopts the list a changing command returns; its failures are silent. */
  const adopt = useCallback(
    (change: Promise<RecentEntry[]>) => {
      const current = requests.concurrent();
      return change.then((list) => {
        if (current()) setRecents(list);
      }, ignore);
    },
    [requests],
  );

  return { recents, statuses, adopt };
}
