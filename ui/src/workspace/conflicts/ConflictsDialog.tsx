// The files a pull left in conflict: open each page to resolve it, take a file outside
// the docs whole from one side, or drop everything local for the cloud's version.
import { useState, type ReactNode } from 'react';
import { FileText, GitMerge, TriangleAlert } from 'lucide-react';
import { Button } from '../../ui/Button';
import { Modal } from '../../ui/Modal';
import { Spinner } from '../../ui/Spinner';
import type { Conflicts } from '../state';
import type { ConflictFlows } from './resolve';

interface Props {
  conflicts: Conflicts;
  flows: ConflictFlows;
  onClose: () => void;
}

const conflictCount = (n: number) => (n === 1 ? '1 file has conflicting changes' : `${n} files have conflicting changes`);

export function ConflictsDialog({ conflicts, flows, onClose }: Props) {
  const [confirming, setConfirming] = useState(false);
  const [discarding, setDiscarding] = useState(false);
  const [keeping, setKeeping] = useState<string | null>(null);
  const { files, resolved, wholeFiles } = conflicts;
  const pages = files.filter((f) => !wholeFiles.has(f));
  const outside = files.filter((f) => wholeFiles.has(f));
  const left = files.length - resolved.size;
  const firstOpen = pages.find((p) => !resolved.has(p));

  const discard = async () => {
    setDiscarding(true);
    await flows.discardAll();
    setDiscarding(false);
    setConfirming(false);
  };

  const keep = async (path: string, side: 'mine' | 'cloud') => {
    setKeeping(path);
    await flows.keepSide(path, side);
    setKeeping(null);
  };

  return (
    <Modal
      labelledBy="conflicts-title"
      onClose={onClose}
      closable={!discarding}
      clickOutsideCloses={false}
      focusKey={confirming ? 'confirm' : 'list'}
      panelClassName="max-w-xl"
    >
      <div className="flex min-h-0 flex-col gap-3 p-5 text-sm">
        <h2 id="conflicts-title" className="flex items-center gap-2 font-semibold">
          <GitMerge className="h-5 w-5 shrink-0 text-amber-700 dark:text-amber-400" aria-hidden="true" />
          {conflictCount(files.length)}
        </h2>
        <p className="text-zinc-700 dark:text-zinc-300">
          Open each file to pick which version to keep, merge by hand, or just take the cloud version for everything.
        </p>
        <ul className="flex max-h-72 flex-col gap-1 overflow-y-auto">
          {pages.map((path) => (
            <ConflictRow key={path} path={path} done={resolved.has(path)}>
              <Button size="sm" onClick={() => flows.open(path)} data-autofocus={(!confirming && path === firstOpen) || undefined}>
                {resolved.has(path) ? 'Reopen' : 'Resolve'}
              </Button>
            </ConflictRow>
          ))}
        </ul>
        {outside.length > 0 && (
          <section aria-labelledby="conflicts-outside" className="flex flex-col gap-1.5">
            <h3 id="conflicts-outside" className="font-medium">
              Other files
            </h3>
            <p className="text-xs text-zinc-600 dark:text-zinc-400">
              These files can't be opened as pages: keep your whole version or the cloud's.
            </p>
            <ul className="flex flex-col gap-1">
              {outside.map((path) => (
                <ConflictRow key={path} path={path} done={resolved.has(path)}>
                  {resolved.has(path) ? (
                    <span className="text-xs text-emerald-800 dark:text-emerald-300">Resolved</span>
                  ) : keeping === path ? (
                    <Spinner className="h-4 w-4" />
                  ) : (
                    <>
                      <Button size="sm" disabled={keeping !== null} onClick={() => void keep(path, 'mine')} aria-label={`Keep mine: ${path}`}>
                        Keep mine
                      </Button>
                      <Button size="sm" disabled={keeping !== null} onClick={() => void keep(path, 'cloud')} aria-label={`Keep cloud: ${path}`}>
                        Keep cloud
                      </Button>
                    </>
                  )}
                </ConflictRow>
              ))}
            </ul>
          </section>
        )}
        {confirming ? (
          <div role="alert" className="flex flex-col gap-2 rounded-md border border-rose-300 bg-rose-50 p-3 dark:border-rose-800 dark:bg-rose-950/40">
            <p className="flex items-center gap-2 text-rose-900 dark:text-rose-200">
              <TriangleAlert className="h-4 w-4 shrink-0" aria-hidden="true" />
              This drops every local change since the cloud version. It can't be undone.
            </p>
            <div className="flex justify-end gap-2">
              <Button size="sm" disabled={discarding} onClick={() => setConfirming(false)}>
                Cancel
              </Button>
              <Button size="sm" variant="danger" disabled={discarding} onClick={() => void discard()} data-autofocus>
                {discarding && <Spinner className="h-3.5 w-3.5" />}
                Yes, discard everything
              </Button>
            </div>
          </div>
        ) : (
          <div className="flex items-center justify-between gap-2 border-t border-zinc-200 pt-3 dark:border-zinc-700">
            <Button size="sm" variant="ghost" onClick={() => setConfirming(true)}>
              Discard all and use cloud
            </Button>
            <span className="text-xs text-zinc-600 dark:text-zinc-400">
              {left === 0 ? 'All resolved — close to finish' : `${left} left`}
            </span>
          </div>
        )}
      </div>
    </Modal>
  );
}

/** One conflicting file: its state and path, then what can be done with it. */
function ConflictRow({ path, done, children }: { path: string; done: boolean; children: ReactNode }) {
  return (
    <li className={`flex items-center gap-2 rounded-md px-2 py-1.5 ${done ? 'bg-emerald-50 dark:bg-emerald-950/40' : ''}`}>
      <FileText
        className={`h-4 w-4 shrink-0 ${done ? 'text-emerald-700 dark:text-emerald-400' : 'text-amber-700 dark:text-amber-400'}`}
        aria-label={done ? 'Resolved' : 'Unresolved'}
        role="img"
      />
      <span className="min-w-0 flex-1 truncate font-mono text-xs">{path}</span>
      {children}
    </li>
  );
}
