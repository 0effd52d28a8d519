import { useCallback, useEffect, useRef, useState } from 'react';
import { cliLogin, cliLogout, cliWhoami } from '../../platform/commands';
import type { AccountStatus } from '../../platform/types';
import { useRequests } from '../../ui/requests';

export const SIGN_IN_POLL_MS = 2_000;
export const SIGN_IN_POLL_ATTEMPTS = 90;

const WHOAMI_FAILED: AccountStatus = { status: 'error', message: 'whoami failed' };

/** The cloud account, browser sign-in with polling, and sign-out. */
export function useAccount(setNotice: (notice: string | null) => void) {
  const [account, setAccount] = useState<AccountStatus | undefined>(undefined);
  const [polling, setPolling] = useState(false);
  const requests = useRequests();
  // Stopping the sign-in polling makes late answers of its ticks stale.
  const polls = useRequests();
  const timer = useRef<ReturnType<typeof setInterval> | undefined>(undefined);

  const stopPolling = useCallback(() => {
    clearInterval(timer.current);
    timer.current = undefined;
    polls.cancelAll();
    setPolling(false);
  }, [polls]);

  const refresh = useCallback(() => {
    const current = requests.concurrent();
    cliWhoami().then(
      (status) => current() && setAccount(status),
      () => current() && setAccount(WHOAMI_FAILED),
    );
  }, [requests]);

  useEffect(() => {
    refresh();
    return () => clearInterval(timer.current);
  }, [refresh]);

  const startPolling = useCallback(() => {
    stopPolling();
    const current = polls.concurrent();
    let attempts = 0;
    setPolling(true);
    timer.current = setInterval(() => {
      attempts += 1;
      const last = attempts >= SIGN_IN_POLL_ATTEMPTS;
      if (last) clearInterval(timer.current);
      cliWhoami()
        .catch(() => undefined)
        .then((status) => {
          if (!current()) return;
          if (status?.status === 'logged_in') {
            setAccount(status);
            stopPolling();
          } else if (last) {
            stopPolling();
          }
        });
    }, SIGN_IN_POLL_MS);
  }, [stopPolling, polls]);

  const signIn = useCallback(async () => {
    setNotice(null);
    const current = requests.concurrent();
    try {
      await cliLogin();
    } catch (e) {
      if (current()) setNotice(String(e));
      return;
    }
    if (current()) startPolling();
  }, [setNotice, startPolling, requests]);

  const signOut = useCallback(async () => {
    const current = requests.concurrent();
    try {
      const status = await cliLogout();
      if (current()) setAccount(status);
    } catch (e) {
      if (current()) setNotice(`Sign out failed: ${String(e)}`);
    }
  }, [setNotice, requests]);

  return { account, polling, signIn, cancelSignIn: stopPolling, signOut, refresh };
}
