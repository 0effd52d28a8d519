// "Is this answer still current?": asynchronous answers that arrive after the
// question stopped mattering (a newer request, a closed view) are dropped.
import { useEffect, useState } from 'react';

export interface Requests {
  /** Starts a request that supersedes the earlier ones started with `latest`. */
  latest(): () => boolean;
  /** Starts a request that runs beside the others; only `cancelAll` makes it stale. */
  concurrent(): () => boolean;
  /** Makes every request started so far stale. */
  cancelAll(): void;
}

export function createRequests(): Requests {
  let generation = 0;
  let epoch = 0;
  return {
    latest() {
      const mine = ++generation;
      const at = epoch;
      return () => mine === generation && at === epoch;
    },
    concurrent() {
      const at = epoch;
      return () => at === epoch;
    },
    cancelAll() {
      epoch += 1;
    },
  };
}

/** Requests of a component: all of them go stale when it unmounts. */
export function useRequests(): Requests {
  const [requests] = useState(createRequests);
  useEffect(() => () => requests.cancelAll(), [requests]);
  return requests;
}
