// Publish: the changed pages, the commit message and the push, with the steps shown
// as they run; a push the cloud rejects waits here for "Pull then publish".
import { useEffect, useRef, useState } from 'react';
import type { ChangedFile } from '../../platform/types';
import { Button } from '../../ui/Button';
import { Modal } from '../../ui/Modal';
import { Spinner } from '../../ui/Spinner';
import { gitStatus, STATUS_DOT } from '../gitStatus';
import { commitMessage } from './commitMessage';
import type { PublishPhase, SyncFlows } from './flows';
import { plural } from './syncResult';

interface Props {
  changed: readonly ChangedFile[];
  ahead: number;
  upstream: boolean;
  flows: SyncFlows;
  onClose: () => void;
}

const PHASE_TEXT: Partial<Record<PublishPhase, string>> = {
  saving: 'Saving local edits…',
  committing: 'Recording change…',
  pulling: 'Pulling cloud changes…',
  pushing: 'Uploading to cloud…',
  done: 'Done',
};

export function PublishDialog({ changed, ahead, upstream, flows, onClose }: Props) {
  const generated = commitMessage(changed);
  const [message, setMessage] = useState(generated);
  const edited = useRef(false);
  const [phase, setPhase] = useState<PublishPhase>('idle');
  const [pending, setPending] = useState<{ commitId: string | null } | null>(null);
  const hasFiles = changed.length > 0;
  const idle = phase === 'idle';
  const busy = !idle && phase !== 'done';

  // The proposal follows the changed files while the user has not written their own;
  // never mid-publish, and never at the cost of a pending push.
  useEffect(() => {
    if (idle && !edited.current) setMessage(generated);
  }, [generated, idle]);

  const title = hasFiles ? 'Save changes to cloud' : ahead > 0 ? `Push ${plural(ahead, 'commit')} to cloud` : 'Nothing to publish';
  const primary = pending ? 'Pull then publish' : !hasFiles && ahead > 0 ? 'Push' : 'Publish';
  const canRun = idle && (hasFiles || ahead > 0 || pending !== null);

  const run = async () => {
    if (!canRun) return;
    const outcome = pending
      ? await flows.pullThenPublish(pending.commitId, setPhase)
      : await flows.publish({ message, pending, hasFiles, upstream }, setPhase);
    if (outcome.kind === 'rejected') {
      setPending({ commitId: outcome.commitId });
      setPhase('idle');
    } else if (outcome.kind === 'failed' && !outcome.close) setPhase('idle');
    else onClose();
  };

  const status = PHASE_TEXT[phase] ?? (!pending && !upstream ? 'No cloud branch configured — will commit locally only.' : null);

  return (
    <Modal labelledBy="publish-title" onClose={onClose} closable={idle} panelClassName="max-w-xl">
      <div className="flex min-h-0 flex-col gap-4 p-5">
        <h2 id="publish-title" className="font-semibold">
          {title}
        </h2>
        {hasFiles ? (
          <>
            <section aria-labelledby="publish-changes" className="flex min-h-0 flex-col gap-1.5">
              <h3 id="publish-changes" className="text-sm font-medium">
                Changes ({changed.length})
              </h3>
              <ul className="max-h-48 overflow-y-auto rounded-md border border-zinc-200 text-sm dark:border-zinc-700">
                {changed.map((f) => {
                  const s = gitStatus(f.code);
                  return (
                    <li key={f.rel_path} className="flex items-center gap-2 px-2 py-1">
                      <span aria-hidden="true" className={`h-2 w-2 shrink-0 rounded-full ${STATUS_DOT[s.kind]}`} />
                      <span className="min-w-0 flex-1 truncate font-mono text-xs">{f.rel_path}</span>
                      <span className="text-[0.65rem] font-semibold tracking-wide text-zinc-600 uppercase dark:text-zinc-400">
                        {s.label}
                      </span>
                    </li>
                  );
                })}
              </ul>
            </section>
            <label className="flex flex-col gap-1.5 text-sm font-medium">
              Message
              <textarea
                rows={2}
                value={message}
                placeholder="What changed?"
                disabled={!idle || pending !== null}
                data-autofocus
                onChange={(e) => {
                  edited.current = true;
                  setMessage(e.target.value);
                }}
                onKeyDown={(e) => {
                  if (e.key === 'Enter' && (e.ctrlKey || e.metaKey)) {
                    e.preventDefault();
                    void run();
                  }
                }}
                className="focus-ring resize-none rounded-md border border-zinc-300 bg-white px-2 py-1.5 font-normal dark:border-zinc-600 dark:bg-zinc-950"
              />
            </label>
          </>
        ) : (
          <p className="text-sm text-zinc-700 dark:text-zinc-300">
            {ahead > 0
              ? `${ahead} previously committed change${ahead === 1 ? '' : 's'} ${ahead === 1 ? 'is' : 'are'} waiting to push to the cloud.`
              : 'Everything is already saved to the cloud — nothing to publish.'}
          </p>
        )}
        {pending && (
          <p role="alert" className="rounded-md bg-amber-50 px-3 py-2 text-sm text-amber-900 dark:bg-amber-950/50 dark:text-amber-200">
            Cloud has new changes you don't have yet. We saved your commit locally — pull the cloud changes first, then
            we'll publish.
          </p>
        )}
        <div className="flex items-center gap-2">
          <p role="status" className="min-w-0 flex-1 text-xs text-zinc-600 dark:text-zinc-400">
            {status}
          </p>
          <Button title="Esc" onClick={onClose} disabled={!idle}>
            Cancel
          </Button>
          <Button variant="primary" onClick={() => void run()} disabled={!canRun} data-autofocus={hasFiles ? undefined : true}>
            {busy && <Spinner className="h-3.5 w-3.5" />}
            {primary}
          </Button>
        </div>
      </div>
    </Modal>
  );
}
