import { useCallback, useEffect, useRef, useState } from 'react';
import { cliLogin, cliLogout, cliWhoami } from '../../lib/commands';
import type { AccountStatus } from '../../lib/types';

export const SIGN_IN_POLL_MS = 2_000;
export const SIGN_IN_POLL_ATTEMPTS = 90;

const WHOAMI_FAILED: AccountStatus = { status: 'error', message: 'whoami failed' };

/** The cloud account, browser sign-in with polling, and sign-out. */
export function useAccount(setNotice: (notice: string | null) => void) {
  const [account, setAccount] = useState<AccountStatus | undefined>(undefined);
  const [polling, setPolling] = useState(false);
  const live = useRef(true);
  const timer = useRef<ReturnType<typeof setInterval> | undefined>(undefined);
  // Bumped whenever polling stops, so a late answer from an old tick is dropped.
  const generation = useRef(0);

  const stopPolling = useCallback(() => {
    clearInterval(timer.current);
    timer.current = undefined;
    generation.current += 1;
    setPolling(false);
  }, []);

  const refresh = useCallback(() => {
    cliWhoami().then(
      (status) => live.current && setAccount(status),
      () => live.current && setAccount(WHOAMI_FAILED),
    );
  }, []);

  useEffect(() => {
    live.current = true;
    refresh();
    return () => {
      live.current = false;
      clearInterval(timer.current);
      generation.current += 1;
    };
  }, [refresh]);

  const startPolling = useCallback(() => {
    stopPolling();
    const gen = generation.current;
    let attempts = 0;
    setPolling(true);
    timer.current = setInterval(() => {
      attempts += 1;
      const last = attempts >= SIGN_IN_POLL_ATTEMPTS;
      if (last) clearInterval(timer.current);
      cliWhoami()
        .catch(() => undefined)
        .then((status) => {
          if (!live.current || gen !== generation.current) return;
          if (status?.status === 'logged_in') {
            setAccount(status);
            stopPolling();
          } else if (last) {
            stopPolling();
          }
        });
    }, SIGN_IN_POLL_MS);
  }, [stopPolling]);

  const signIn = useCallback(async () => {
    setNotice(null);
    try {
      await cliLogin();
    } catch (e) {
      if (live.current) setNotice(String(e));
      return;
    }
    if (live.current) startPolling();
  }, [setNotice, startPolling]);

  const signOut = useCallback(async () => {
    try {
      const status = await cliLogout();
      if (live.current) setAccount(status);
    } catch (e) {
      if (live.current) setNotice(`Sign out failed: ${String(e)}`);
    }
  }, [setNotice]);

  return { account, polling, signIn, cancelSignIn: stopPolling, signOut, refresh };
}
