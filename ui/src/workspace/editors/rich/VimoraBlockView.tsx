// A wireframe block in the rich editor: drawn while reading, edited visually
// on demand. Each change the visual editor commits is one change of the
// block's attributes, so the page's undo steps over whole wireframe edits.
import { createContext, useContext, useEffect, useState } from 'react';
import { NodeViewWrapper, ReactNodeViewRenderer, type ReactNodeViewProps } from '@tiptap/react';
import { Pencil, X } from 'lucide-react';
import { wireframeImports } from '../../../read-view/imports';
import { VimoraView } from '../../../read-view/VimoraView';
import { buttonClass } from '../../../ui/Button';
import { WireframeEditor } from '../../wireframe/WireframeEditor';
import { VimoraBlock } from './schema';
import { blockFromEditor, editorText, type BlockText } from './vimoraBlockText';

/** What the page's wireframe blocks draw with: its imported files and its Markdown (for the other blocks). */
export interface WireframePage {
  importsSource: string;
  body: string;
}

export const WireframePageContext = createContext<WireframePage>({ importsSource: '', body: '' });

// Editors are told apart by id across the whole document.
let viewsCreated = 0;

interface Session {
  text: string;
  imports: string | undefined;
}

function VimoraBlockNodeView({ node, updateAttributes }: ReactNodeViewProps) {
  const [number] = useState(() => ++viewsCreated);
  const block: BlockText = { code: String(node.attrs.code ?? ''), name: (node.attrs.name as string | null) ?? null };
  const page = useContext(WireframePageContext);
  const imports = wireframeImports(page.importsSource, page.body, block.code);
  // What the editor opened with stays put while it is open: its own changes come back through the node.
  const [session, setSession] = useState<Session | null>(null);

  useEffect(() => {
    if (!session) return;
    const close = (e: KeyboardEvent) => {
      if (e.key !== 'Escape') return;
      e.stopPropagation();
      e.preventDefault();
      setSession(null);
    };
    window.addEventListener('keydown', close, true);
    return () => window.removeEventListener('keydown', close, true);
  }, [session]);

  const open = () => setSession({ text: editorText(block), imports });
  const changed = (text: string) => {
    const next = blockFromEditor(text);
    const attrs: Partial<BlockText> = {};
    if (next.code !== block.code) attrs.code = next.code;
    if (next.name !== block.name) attrs.name = next.name;
    if (Object.keys(attrs).length > 0) updateAttributes(attrs);
  };

  return (
    <NodeViewWrapper className="vimora-block" data-drag-handle="">
      <div contentEditable={false} className="not-prose my-4 rounded-lg border border-zinc-200 bg-white dark:border-zinc-800 dark:bg-zinc-900">
        <div className="flex items-center justify-between border-b border-zinc-200 px-3 py-1.5 text-xs text-zinc-600 uppercase dark:border-zinc-800 dark:text-zinc-400">
          <span>vimora{block.name ? ` · ${block.name}` : ''}</span>
          {session ? (
            <button type="button" className={BUTTON} title="Done (Esc)" onClick={() => setSession(null)}>
              Done <X className="h-3.5 w-3.5" aria-hidden="true" />
            </button>
          ) : (
            <button type="button" className={BUTTON} title="Edit visually" onClick={open}>
              <Pencil className="h-3.5 w-3.5" aria-hidden="true" /> Edit
            </button>
          )}
        </div>
        {/* The editor keeps its size; a narrow page scrolls it sideways instead of cutting it off. */}
        <div className={session ? 'overflow-x-auto p-3' : 'p-3'} onDoubleClick={session ? undefined : open}>
          {session ? (
            <WireframeEditor
              id={`vimora-edit-${number}`}
              code={session.text}
              width={720}
              height={420}
              imports={session.imports}
              inspector={false}
              autoFocus
              onChange={changed}
            />
          ) : (
            <VimoraView code={block.code} page={block.name ?? undefined} imports={imports} />
          )}
        </div>
      </div>
    </NodeViewWrapper>
  );
}

const BUTTON = `${buttonClass('secondary', 'sm')} normal-case`;

/**
 * Events in the visual editor, its panels and the block's controls are theirs:
 * the page editor would otherwise take the focus on a press and the page's
 * undo on Ctrl+Z. Elsewhere in the block a click selects it as usual.
 */
const stopEvent = ({ event }: { event: Event }): boolean =>
  event.target instanceof Element && event.target.closest('vimora-edit, button, input, select, textarea, [data-vimora-panel]') !== null;

/** The wireframe block with its view. */
export const VimoraBlockWithView = VimoraBlock.extend({
  addNodeView: () => ReactNodeViewRenderer(VimoraBlockNodeView, { stopEvent }),
});
