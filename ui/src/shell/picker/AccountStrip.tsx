import { Cloud, TriangleAlert, User } from 'lucide-react';
import { Button } from '../../ui/Button';
import { Spinner } from '../../ui/Spinner';
import type { AccountStatus } from '../../platform/types';

interface Props {
  account: AccountStatus | undefined;
  polling: boolean;
  onSignIn: () => void;
  onCancelSignIn: () => void;
  onSignOut: () => void;
  onInstall: () => void;
}

const STRIP = 'flex min-h-12 items-center gap-3 rounded-xl border px-4 py-2 text-sm';
const NEUTRAL = `${STRIP} border-zinc-200 bg-white dark:border-zinc-800 dark:bg-zinc-900`;
const WARNING = `${STRIP} border-amber-300 bg-amber-50 text-amber-900 dark:border-amber-800/70 dark:bg-amber-950/40 dark:text-amber-200`;

/** The Tolvarine Cloud account line above the two large buttons. */
export function AccountStrip({ account, polling, onSignIn, onCancelSignIn, onSignOut, onInstall }: Props) {
  if (polling) {
    return (
      <div className={NEUTRAL} aria-live="polite">
        <Spinner className="h-4 w-4 text-sky-600 dark:text-sky-400" />
        <span className="min-w-0">Waiting for sign-in to finish in your browser…</span>
        <button
          type="button"
          onClick={onCancelSignIn}
          className="focus-ring ml-auto shrink-0 rounded px-1 font-medium text-sky-700 underline-offset-2 hover:underline dark:text-sky-400"
        >
          Cancel
        </button>
      </div>
    );
  }
  if (!account) return <div className="min-h-12" aria-hidden="true" />;

  switch (account.status) {
    case 'logged_in':
      return (
        <div className={NEUTRAL}>
          <User className="h-4 w-4 shrink-0 text-zinc-500 dark:text-zinc-400" aria-hidden="true" />
          <span className="min-w-0 truncate">
            Signed in as <span className="font-mono">@{account.handle || 'you'}</span>
            {account.orgs.length > 0 && ` · ${account.orgs[0]}`}
          </span>
          <Button onClick={onSignOut} className="ml-auto shrink-0 py-1">
            Sign out
          </Button>
        </div>
      );
    case 'not_installed':
      return (
        <div className={WARNING}>
          <TriangleAlert className="h-4 w-4 shrink-0" aria-hidden="true" />
          <span className="min-w-0">Tolvarine CLI not installed — needed to open cloud projects.</span>
          <Button variant="primary" onClick={onInstall} className="ml-auto shrink-0 py-1">
            Install
          </Button>
        </div>
      );
    case 'error':
      return (
        <div className={WARNING}>
          <TriangleAlert className="h-4 w-4 shrink-0" aria-hidden="true" />
          <span className="min-w-0 break-words">Tolvarine CLI error: {account.message}</span>
        </div>
      );
    default:
      return (
        <div className={NEUTRAL}>
          <Cloud className="h-4 w-4 shrink-0 text-zinc-500 dark:text-zinc-400" aria-hidden="true" />
          <span className="min-w-0">Not signed in to Tolvarine Cloud</span>
          <Button variant="primary" onClick={onSignIn} className="ml-auto shrink-0 py-1">
            Sign in
          </Button>
        </div>
      );
  }
}
