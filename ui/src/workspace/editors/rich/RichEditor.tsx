// The rich editor: the page body as a formatted document. Every change reaches the
// workspace as the body's Markdown; blocks the user did not touch keep their text.
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { Extension, type Editor } from '@tiptap/core';
import type { Node as PMNode } from '@tiptap/pm/model';
import type { EditorProps, EditorView } from '@tiptap/pm/view';
import { EditorContent, useEditor } from '@tiptap/react';
import type { DocEntry } from '../../../platform/types';
import { docsFileUrl, resolveTreePath, treePathFrom } from '../../../read-view/links';
import { useLatest } from '../../../ui/useLatest';
import { isImageFile } from '../../assets';
import { adoptBody, loadDocument, openBody, writeBody, type BodySources } from '../../roundtrip';
import type { Uploads } from '../../uploads';
import { ImageDialog } from '../ImageDialog';
import { ConflictBlockWithView, type ConflictBlockStorage } from './ConflictBlockView';
import { focusedChain } from './focusedChain';
import { LinkDialog } from './LinkDialog';
import { richExtensions } from './schema';
import { Toolbar } from './Toolbar';
import { VimoraBlockWithView, WireframePageContext } from './VimoraBlockView';
import './editor.css';

export interface RichEditorProps {
  projectRoot: string;
  pagePath: string;
  /** The page body, front matter removed. */
  body: string;
  banner?: string;
  bannerPosition?: string;
  docs: readonly DocEntry[];
  uploads: Uploads;
  onChange: (body: string) => void;
  /** The number of conflict blocks, after every change and every new content. */
  onConflictCount?: (count: number) => void;
  /** Conflict hunks hold the cloud's text first (set-aside changes that came back in conflict). */
  conflictSidesSwapped?: boolean;
  onError: (message: string) => void;
  /** The page's imported wireframe files, as the resolver last gave them. */
  importsSource: string;
}

const countConflicts = (doc: PMNode) => {
  let n = 0;
  doc.descendants((node) => {
    if (node.type.name === 'conflictBlock') n++;
    return node.isBlock;
  });
  return n;
};

/** Image files of a paste or drop; none leaves the event to the editor. */
const imageFiles = (list: FileList | null | undefined) => [...(list ?? [])].filter(isImageFile);

export function RichEditor(props: RichEditorProps) {
  const { projectRoot, pagePath, body, banner, bannerPosition, docs, uploads } = props;
  const latest = useLatest(props);
  const sources = useRef<BodySources | null>(null);
  const loadedFor = useRef<string | null>(null);
  // The body this editor last reported: coming back as the input, it needs no comparing.
  const reported = useRef<string | null>(null);
  const [dialog, setDialog] = useState<'link' | 'image' | null>(null);

  const context = (editor: Editor) => ({ schema: editor.schema, projectRoot, relPath: latest.current.pagePath });
  const markdown = (editor: Editor) => writeBody(editor.state.doc, sources.current!, context(editor));

  /** Shows `text` as a new document with a history of its own: undo never brings back another page. */
  const load = (editor: Editor, text: string) => {
    const conflicts = (editor.storage as unknown as { conflictBlock: ConflictBlockStorage }).conflictBlock;
    // A kept side is page Markdown, written back as the user sees it in the block.
    conflicts.read = (markdown) => adoptBody(sources.current!, openBody(markdown, context(editor)));
    conflicts.swapped = latest.current.conflictSidesSwapped ?? false;
    loadedFor.current = latest.current.pagePath;
    const opened = openBody(text, context(editor));
    sources.current = opened.sources;
    loadDocument(editor, opened.doc);
    latest.current.onConflictCount?.(countConflicts(opened.doc));
  };

  // Built once: new extensions or props on a render would make the editor reconfigure its
  // whole view, which on a long page costs more than the keystroke that caused the render.
  const [setup] = useState(() => {
    const insertImages = (view: EditorView, files: File[], at?: number) => {
      const { schema } = view.state;
      let tr = view.state.tr;
      let pos = at ?? tr.selection.from;
      for (const file of files) {
        const src = latest.current.uploads.start(latest.current.pagePath, file);
        const image = schema.nodes.image!.create({ src, alt: file.name });
        tr = at === undefined ? tr.replaceSelectionWith(image) : tr.insert(pos, image);
        pos += image.nodeSize;
      }
      view.dispatch(tr);
    };
    const extensions = [
      ...richExtensions({ conflictBlock: ConflictBlockWithView, vimoraBlock: VimoraBlockWithView }),
      Extension.create({
        name: 'richEditorKeys',
        addKeyboardShortcuts: () => ({
          'Mod-k': () => {
            setDialog('link');
            return true;
          },
        }),
      }),
    ];
    const editorProps: EditorProps = {
      attributes: {
        class: 'prose-doc mx-auto min-h-full max-w-[48rem] p-8 outline-none select-text',
        'aria-label': 'Page text',
      },
      // A click on a link edits it; nothing opens.
      handleClickOn: (_view, _pos, _node, _nodePos, event) => (event.target as Element).closest('a') !== null,
      handlePaste: (view, event) => {
        const files = imageFiles(event.clipboardData?.files);
        if (files.length === 0) return false;
        insertImages(view, files);
        return true;
      },
      handleDrop: (view, event) => {
        const files = imageFiles(event.dataTransfer?.files);
        if (files.length === 0) return false;
        event.preventDefault();
        insertImages(view, files, view.posAtCoords({ left: event.clientX, top: event.clientY })?.pos);
        return true;
      },
    };
    return { extensions, editorProps };
  });

  const editor = useEditor({
    extensions: setup.extensions,
    immediatelyRender: true,
    editorProps: setup.editorProps,
    onUpdate: ({ editor: e }) => {
      reported.current = markdown(e);
      latest.current.onChange(reported.current);
      latest.current.onConflictCount?.(countConflicts(e.state.doc));
    },
  });

  // The first page, another page, or the draft changed outside the editor.
  useLayoutEffect(() => {
    if (loadedFor.current === pagePath && body === reported.current) return;
    if (loadedFor.current !== pagePath || body.trim() !== markdown(editor).trim()) load(editor, body);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [editor, body, pagePath]);

  // An upload of this page ended: the image shows the stored file, or goes.
  useEffect(
    () =>
      uploads.subscribe((end) => {
        if (end.pagePath !== latest.current.pagePath || editor.isDestroyed) return;
        let tr = editor.state.tr;
        editor.state.doc.descendants((node, pos) => {
          if (node.type.name !== 'image' || node.attrs.src !== end.tempUrl) return;
          const mapped = tr.mapping.map(pos);
          if (end.storedPath === null) tr = tr.delete(mapped, mapped + node.nodeSize);
          else
            tr = tr.setNodeMarkup(mapped, undefined, {
              ...node.attrs,
              src: docsFileUrl(projectRoot, end.storedPath),
              relSrc: treePathFrom(latest.current.pagePath, end.storedPath),
            });
        });
        if (tr.docChanged) editor.view.dispatch(tr);
      }),
    [editor, uploads, projectRoot, latest],
  );

  const wireframePage = useMemo(() => ({ importsSource: props.importsSource, body }), [props.importsSource, body]);

  return (
    <div className="relative min-h-full">
      {banner && (
        <img
          className="h-64 w-full object-cover"
          src={docsFileUrl(projectRoot, resolveTreePath('', banner))}
          alt=""
          style={{ objectPosition: bannerPosition || '50% 50%' }}
        />
      )}
      <WireframePageContext.Provider value={wireframePage}>
        <EditorContent editor={editor} className="min-h-full" />
      </WireframePageContext.Provider>
      <Toolbar
        editor={editor}
        actions={{ openLink: () => setDialog('link'), openImage: () => setDialog('image') }}
      />
      {dialog === 'link' && (
        <LinkDialog editor={editor} docs={docs} pageRelPath={pagePath} onClose={() => setDialog(null)} />
      )}
      {dialog === 'image' && (
        <ImageDialog
          projectRoot={projectRoot}
          onClose={() => setDialog(null)}
          onError={(message) => latest.current.onError(message)}
          onInsert={(path) => {
            setDialog(null);
            focusedChain(editor)
              .insertContent({
                type: 'image',
                attrs: {
                  src: docsFileUrl(projectRoot, path),
                  alt: path.slice(path.lastIndexOf('/') + 1),
                  relSrc: treePathFrom(pagePath, path),
                },
              })
              .run();
          }}
        />
      )}
    </div>
  );
}
