import { useCallback, useEffect, useRef, useState } from 'react';
import { gitMergeState, gitStatus, gitSyncStatus, listRecent } from '../../lib/commands';
import type { RecentEntry } from '../../lib/types';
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
  const live = useRef(true);

  useEffect(() => {
    live.current = true;
    listRecent()
      .then((list) => live.current && setRecents(list))
      .catch(ignore);
    return () => {
      live.current = false;
    };
  }, []);

  useEffect(() => {
    for (const { path } of recents) {
      if (requested.current.has(path)) continue;
      requested.current.add(path);
      void summarise(path).then((status) => {
        if (live.current) setStatuses((prev) => new Map(prev).set(path, status));
      });
    }
  }, [recents]);

  /** Adopts the list a changing command returns; its failures are silent. */
  const adopt = useCallback((change: Promise<RecentEntry[]>) => {
    return change.then((list) => {
      if (live.current) setRecents(list);
    }, ignore);
  }, []);

  return { recents, statuses, adopt };
}
