// What edit mode shows: the rich editor or the source editor, by flavour, both on
// the page's current text. A chunk of its own: the editor libraries load on first edit.
import type { ImportsResolver } from '../../read-view/imports';
import { useImportsSource } from '../../read-view/useImportsSource';
import { useStore } from '../../ui/store';
import type { Workspace } from '../controller';
import { pageHeadings } from '../outline';
import { readProperties } from '../roundtrip/properties';
import { joinPage, splitPage } from '../roundtrip';
import { RichEditor } from './rich/RichEditor';
import { SourceEditor } from './SourceEditor';
import { vimoraSource } from './vimoraSource';

interface Props {
  workspace: Workspace;
  projectRoot: string;
  pagePath: string;
  /** The page's whole current text (its draft, else as read). */
  text: string;
  onSave: () => void;
  /** The page holds set-aside changes that came back in conflict: the cloud's side comes first. */
  conflictSidesSwapped: boolean;
  vimoraResolver: ImportsResolver;
}

export function EditorPane({ workspace, projectRoot, pagePath, text, onSave, conflictSidesSwapped, vimoraResolver }: Props) {
  const flavour = useStore(workspace.store, (s) => s.prefs.flavour);
  const docs = useStore(workspace.store, (s) => s.docs);
  const setDraft = (next: string) => workspace.setDraft(pagePath, next);
  const { importsSource } = useImportsSource(vimoraResolver, pagePath, text);

  const title = () => docs.find((d) => d.rel_path === pagePath)?.title ?? pagePath;

  if (flavour === 'markdown') {
    // The source has no heading element of its own: the page still needs its one.
    return (
      <>
        <h1 className="sr-only">{title()}</h1>
        <SourceEditor text={text} onChange={setDraft} onSave={onSave} language={vimoraSource} />
      </>
    );
  }

  const page = splitPage(text);
  const { banner, bannerPosition } = readProperties(text);
  // A page titled only in its front matter still needs its one heading.
  const titled = pageHeadings(page.body).some((h) => h.level === 1);
  return (
    <>
      {!titled && <h1 className="sr-only">{title()}</h1>}
      <RichEditor
        projectRoot={projectRoot}
        pagePath={pagePath}
        body={page.body}
        banner={banner}
        bannerPosition={bannerPosition}
        docs={docs}
        uploads={workspace.uploads}
        onChange={(body) => setDraft(joinPage(page.head, body))}
        onConflictCount={(count) => workspace.store.dispatch({ type: 'open-blocks', count })}
        conflictSidesSwapped={conflictSidesSwapped}
        onError={(message) => workspace.showToast('error', message)}
        importsSource={importsSource}
      />
    </>
  );
}

// Shown only in edit mode, so it comes with the editors.
export { PropertiesPanel } from '../properties/PropertiesPanel';
