// A git conflict hunk in the rich editor: both versions side by side, and the choice of
// one, both or a hand-merged text, which then replaces the block as page content.
import { useState } from 'react';
import { CloudDownload, GitMerge, User } from 'lucide-react';
import { Fragment } from '@tiptap/pm/model';
import { NodeViewWrapper, ReactNodeViewRenderer, type ReactNodeViewProps } from '@tiptap/react';
import { buttonClass } from '../../../ui/Button';
import { ConflictBlock } from './schema';

/** What the view needs from the editor it lives in. */
export interface ConflictBlockStorage {
  /** Page Markdown as editor content. */
  read: (markdown: string) => Fragment;
  /**
   * Set-aside changes that came back in conflict put the cloud's text first and the
   * user's second, the other way round from a merge.
   */
  swapped: boolean;
}

export type Side = 'mine' | 'cloud';

/** The text each choice keeps. */
export function keptText(choice: Side | 'both', mine: string, cloud: string): string {
  if (choice === 'mine') return mine;
  if (choice === 'cloud') return cloud;
  return [mine, cloud].filter((s) => s !== '').join('\n\n');
}

/** Rows of the hand-merge text area: its lines and one more, within 3…12. */
export const editRows = (text: string) => Math.min(12, Math.max(3, text.split('\n').length + 1));

const LABEL: Record<Side, string> = { mine: 'Mine', cloud: 'Cloud' };

function ConflictView({ node, editor, getPos }: ReactNodeViewProps) {
  const storage = (editor.storage as unknown as { conflictBlock: ConflictBlockStorage }).conflictBlock;
  const ours = String(node.attrs.ours ?? '');
  const theirs = String(node.attrs.theirs ?? '');
  const [mine, cloud] = storage.swapped ? [theirs, ours] : [ours, theirs];
  const [editing, setEditing] = useState<{ from: Side; text: string } | null>(null);
  const other = (side: Side): Side => (side === 'mine' ? 'cloud' : 'mine');
  const sideText = (side: Side) => (side === 'mine' ? mine : cloud);

  const keep = (text: string) => {
    const pos = getPos();
    if (typeof pos !== 'number') return;
    const content = text.trim() === '' ? Fragment.empty : storage.read(text);
    editor.view.dispatch(editor.state.tr.replaceWith(pos, pos + node.nodeSize, content));
    editor.view.focus();
  };

  const column = (side: Side, Icon: typeof User) => (
    <div className="flex min-w-0 flex-1 flex-col gap-1.5">
      <span className="flex items-center gap-1.5 text-xs font-semibold">
        <Icon className="h-3.5 w-3.5" aria-hidden="true" />
        {LABEL[side]}
      </span>
      <pre className="max-h-48 min-h-[2.5rem] overflow-auto rounded border border-zinc-200 bg-white p-2 font-mono text-xs whitespace-pre-wrap dark:border-zinc-700 dark:bg-zinc-950">
        {sideText(side) === '' ? <span className="text-zinc-600 italic dark:text-zinc-400">(empty)</span> : sideText(side)}
      </pre>
      <button type="button" className={BUTTON} onClick={() => keep(sideText(side))}>
        {side === 'mine' ? 'Keep mine' : 'Keep cloud'}
      </button>
    </div>
  );

  return (
    <NodeViewWrapper
      as="section"
      aria-label="Conflicting change"
      data-conflict-view=""
      contentEditable={false}
      className="not-prose my-4 flex flex-col gap-2 rounded-lg border border-amber-400 bg-amber-50 p-3 text-sm text-zinc-900 dark:border-amber-700 dark:bg-amber-950/40 dark:text-zinc-100"
    >
      {editing ? (
        <>
          <div className="flex flex-wrap items-center gap-2">
            <span className="flex-1 font-semibold">Editing (prefilled from {LABEL[editing.from]})</span>
            <button
              type="button"
              className={BUTTON}
              onClick={() => setEditing({ from: other(editing.from), text: sideText(other(editing.from)) })}
            >
              Use {LABEL[other(editing.from)]} as starting point
            </button>
          </div>
          <textarea
            aria-label="Merged text"
            autoFocus
            value={editing.text}
            rows={editRows(editing.text)}
            onChange={(e) => setEditing({ ...editing, text: e.target.value })}
            onKeyDown={(e) => e.stopPropagation()}
            className="focus-ring resize-y rounded border border-zinc-300 bg-white p-2 font-mono text-xs dark:border-zinc-600 dark:bg-zinc-950"
          />
          <div className="flex justify-end gap-2">
            <button type="button" className={BUTTON} onClick={() => setEditing(null)}>
              Back
            </button>
            <button type="button" className={PRIMARY} onClick={() => keep(editing.text)}>
              Use this
            </button>
          </div>
        </>
      ) : (
        <>
          <span className="flex items-center gap-1.5 font-semibold">
            <GitMerge className="h-4 w-4 text-amber-800 dark:text-amber-300" aria-hidden="true" />
            Conflicting change
          </span>
          <div className="flex gap-3">
            {column('mine', User)}
            {column('cloud', CloudDownload)}
          </div>
          <div className="flex flex-wrap items-center gap-2">
            <span className="flex-1 text-xs text-zinc-700 dark:text-zinc-300">Pick one side, both, or merge by hand.</span>
            <button type="button" className={BUTTON} onClick={() => keep(keptText('both', mine, cloud))}>
              Keep both
            </button>
            <button type="button" className={BUTTON} onClick={() => setEditing({ from: 'mine', text: mine })}>
              Edit manually
            </button>
          </div>
        </>
      )}
    </NodeViewWrapper>
  );
}

const BUTTON = buttonClass('secondary', 'sm');
const PRIMARY = buttonClass('primary', 'sm');

/** The conflict block with its view; the editor fills its storage. */
export const ConflictBlockWithView = ConflictBlock.extend<object, ConflictBlockStorage>({
  addStorage: () => ({ read: () => Fragment.empty, swapped: false }),
  addNodeView: () => ReactNodeViewRenderer(ConflictView),
});
