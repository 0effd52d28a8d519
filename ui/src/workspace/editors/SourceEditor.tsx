import { useEffect, useRef } from 'react';
import { ChangeSet, Compartment, EditorSelection, EditorState, type Extension } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import { useTheme } from '../../ui/theme';
import { useLatest } from '../../ui/useLatest';
import { plainFences, sourceExtensions, themeFor, type SourceLanguageSupport } from './sourceSetup';

interface Props {
  /** The page's whole text, front matter included. */
  text: string;
  onChange: (text: string) => void;
  onSave: () => void;
  language?: SourceLanguageSupport;
}

/** Shown, the editor takes the focus once the view around it has settled. */
const FOCUS_DELAY_MS = 30;

/** The change from `from` to `to` as one replaced middle: cursors outside it stay where they were. */
function difference(from: string, to: string): ChangeSet {
  let start = 0;
  const max = Math.min(from.length, to.length);
  while (start < max && from.charCodeAt(start) === to.charCodeAt(start)) start++;
  let end = 0;
  while (end < max - start && from.charCodeAt(from.length - 1 - end) === to.charCodeAt(to.length - 1 - end)) end++;
  return ChangeSet.of({ from: start, to: from.length - end, insert: to.slice(start, to.length - end) }, from.length);
}

/**
 * The page's Markdown source, front matter included; every change reaches the
 * workspace as the full new text. A text that changes from outside (another
 * page, a property set in the panel) replaces the document without being
 * reported back, and undo starts afresh from it.
 */
export function SourceEditor({ text, onChange, onSave, language = plainFences }: Props) {
  const host = useRef<HTMLDivElement>(null);
  const editor = useRef<{ view: EditorView; extensions: Extension } | null>(null);
  const { resolved } = useTheme();
  const latest = useLatest({ text, resolved, language, onChange, onSave });
  const theme = useRef(new Compartment());

  const stateFor = (doc: string, extensions: Extension, selection?: EditorSelection) =>
    EditorState.create({ doc, selection, extensions: [extensions, theme.current.of(themeFor(latest.current.resolved))] });

  useEffect(() => {
    const extensions = sourceExtensions({
      onChange: (t) => latest.current.onChange(t),
      onSave: () => latest.current.onSave(),
      language: latest.current.language,
    });
    const view = new EditorView({ parent: host.current!, state: stateFor(latest.current.text, extensions) });
    editor.current = { view, extensions };
    const focus = setTimeout(() => view.focus(), FOCUS_DELAY_MS);
    return () => {
      clearTimeout(focus);
      view.destroy();
      editor.current = null;
    };
    // Mount-only: later props reach the view through the effects below.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  useEffect(() => {
    editor.current?.view.dispatch({ effects: theme.current.reconfigure(themeFor(resolved)) });
  }, [resolved]);

  useEffect(() => {
    if (!editor.current) return;
    const { view, extensions } = editor.current;
    const shown = view.state.doc.toString();
    if (shown === text) return;
    // A fresh state reports no change and has no history; the cursor keeps its place around the change.
    view.setState(stateFor(text, extensions, view.state.selection.map(difference(shown, text))));
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [text]);

  return <div ref={host} className="h-full" />;
}
