// Offered when the cloud has commits to pull: pull now, or publish first; files outside
// the docs that block the pull can be set aside for it or published with it.
import { useState } from 'react';
import { CloudDownload, TriangleAlert } from 'lucide-react';
import { Button } from '../../ui/Button';
import { Modal } from '../../ui/Modal';
import { Spinner } from '../../ui/Spinner';
import type { PullIntent, PullOutcome, SyncFlows } from './flows';

interface Props {
  behind: number;
  localChanges: boolean;
  flows: SyncFlows;
  onClose: () => void;
}

type Phase = 'idle' | 'pulling' | 'publishing' | 'setting_aside' | 'including';

const PHASE_TEXT: Record<Exclude<Phase, 'idle'>, string> = {
  pulling: 'Pulling cloud changes…',
  publishing: 'Publishing your changes…',
  setting_aside: 'Setting outside files aside…',
  including: 'Including outside files in the publish…',
};

const SHOWN_FILES = 6;

export function PullPrompt({ behind, localChanges, flows, onClose }: Props) {
  const [phase, setPhase] = useState<Phase>('idle');
  const [inTheWay, setInTheWay] = useState<{ files: string[]; intent: PullIntent } | null>(null);
  const idle = phase === 'idle';

  const run = async (next: Exclude<Phase, 'idle'>, flow: () => Promise<PullOutcome>, intent: PullIntent | null) => {
    if (!idle) return;
    setPhase(next);
    const outcome = await flow();
    setPhase('idle');
    if (outcome.kind === 'in-the-way' && intent !== null) setInTheWay({ files: outcome.files, intent });
    // In the files view a failure leaves the choice open; from the main view it ends the prompt.
    else if (!(outcome.kind === 'failed' && inTheWay)) onClose();
  };

  const status = idle ? null : (
    <p role="status" className="flex items-center gap-2 text-xs text-zinc-600 dark:text-zinc-400">
      <Spinner className="h-3.5 w-3.5" />
      {PHASE_TEXT[phase]}
    </p>
  );

  return (
    <Modal labelledBy="pull-title" onClose={onClose} closable={idle} focusKey={inTheWay ? 'files' : 'main'} panelClassName="max-w-lg">
      {inTheWay ? (
        <div className="flex flex-col gap-3 p-5 text-sm">
          <h2 id="pull-title" className="flex items-center gap-2 font-semibold">
            <TriangleAlert className="h-5 w-5 shrink-0 text-amber-700 dark:text-amber-400" aria-hidden="true" />
            Files outside your docs are in the way
          </h2>
          <p className="text-zinc-700 dark:text-zinc-300">
            These files aren't in <code>.project/docs/</code> — they look like code or config you're editing alongside the
            docs. We can't pull while they have uncommitted changes.
          </p>
          <ul className="rounded-md border border-zinc-200 px-3 py-2 font-mono text-xs dark:border-zinc-700">
            {inTheWay.files.slice(0, SHOWN_FILES).map((f) => (
              <li key={f} className="truncate">
                {f}
              </li>
            ))}
            {inTheWay.files.length > SHOWN_FILES && <li>…and {inTheWay.files.length - SHOWN_FILES} more</li>}
          </ul>
          <p className="text-zinc-700 dark:text-zinc-300">Pick how you'd like to handle them:</p>
          <ul className="flex list-disc flex-col gap-1 pl-5 text-zinc-700 dark:text-zinc-300">
            <li>
              <strong>Set aside &amp; continue</strong> — we'll stash them,{' '}
              {inTheWay.intent === 'publishAndPull' ? 'publish your docs + pull cloud changes' : 'pull cloud changes'}, then put them
              back where you left them.
            </li>
            <li>
              <strong>Include &amp; publish</strong> — add them to the publish commit. Only do this if you actually meant to
              publish them.
            </li>
          </ul>
          {status}
          <div className="flex flex-wrap justify-end gap-2">
            <Button title="Esc" onClick={onClose} disabled={!idle}>
              Cancel
            </Button>
            <Button
              title="Add these files to the publish commit"
              disabled={!idle}
              onClick={() => void run('including', () => flows.include(inTheWay.files), null)}
            >
              Include &amp; publish
            </Button>
            <Button
              variant="primary"
              title="Stash them, pull, then put them back"
              disabled={!idle}
              data-autofocus
              onClick={() => void run('setting_aside', () => flows.setAside(inTheWay.files, inTheWay.intent), null)}
            >
              Set aside &amp; continue
            </Button>
          </div>
        </div>
      ) : (
        <div className="flex flex-col gap-3 p-5 text-sm">
          <h2 id="pull-title" className="flex items-center gap-2 font-semibold">
            <CloudDownload className="h-5 w-5 shrink-0 text-sky-700 dark:text-sky-400" aria-hidden="true" />
            {behind === 1 ? '1 new change in the cloud' : `${behind} new changes in the cloud`}
          </h2>
          <p className="text-zinc-700 dark:text-zinc-300">Pull the latest from the cloud so you're editing the most recent version.</p>
          {localChanges && (
            <p className="rounded-md bg-amber-50 px-3 py-2 text-amber-900 dark:bg-amber-950/50 dark:text-amber-200">
              You have local changes that aren't on the cloud yet. We'll publish them first, then pull — one click.
            </p>
          )}
          {status}
          <div className="flex justify-end gap-2">
            <Button title="Esc" onClick={onClose} disabled={!idle}>
              Later
            </Button>
            {localChanges ? (
              <Button variant="primary" disabled={!idle} data-autofocus onClick={() => void run('publishing', flows.publishAndPull, 'publishAndPull')}>
                Publish &amp; pull
              </Button>
            ) : (
              <Button variant="primary" disabled={!idle} data-autofocus onClick={() => void run('pulling', flows.pullNow, 'pull')}>
                Pull now
              </Button>
            )}
          </div>
        </div>
      )}
    </Modal>
  );
}
