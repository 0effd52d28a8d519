import { describe, expect, it } from 'vitest';
import type { DocEntry } from '../platform/types';
import { currentText, editable, initialState, transition, type WorkspaceAction, type WorkspaceState } from './state';

const entry = (rel: string, is_dir = false): DocEntry => ({
  id: rel.replace(/\.md$|\/$/, ''), rel_path: rel, title: rel, icon: null, depth: 0, parent_id: null, is_dir,
});
const PREFS = { flavour: 'rich', sidebarWidth: 280, sidebarCollapsed: false, tocCollapsed: false } as const;
const run = (...actions: WorkspaceAction[]): WorkspaceState => actions.reduce(transition, initialState(PREFS));
const drafts = (s: WorkspaceState) => Object.fromEntries([...s.drafts].map(([p, d]) => [p, d.text]));

const loaded = (...paths: string[]): WorkspaceAction => ({ type: 'docs-loaded', docs: paths.map((p) => entry(p, p.endsWith('/'))) });

describe('first selection', () => {
  it.each([
    ['index.md when it is a page', ['01-a.md', 'index.md'], 'index.md'],
    ['else the first page', ['guide/', 'guide/01-a.md', '02-b.md'], 'guide/01-a.md'],
    ['nothing with folders only', ['guide/'], null],
  ])('%s', (_, paths, selected) => {
    const s = run(loaded(...paths));
    expect([s.loading, s.selected]).toEqual([false, selected]);
  });
});

describe('the selected page text', () => {
  it('belongs to the page it was read for: answers for another page and edits before the read are ignored', () => {
    const s = run(
      loaded('index.md', '01-a.md'),
      { type: 'select', path: '01-a.md' },
      { type: 'page-read', path: 'index.md', text: 'late index' },
      { type: 'set-draft', path: '01-a.md', text: 'typed into the old page' },
    );
    expect([s.page, drafts(s), editable(s), currentText(s)]).toEqual([{ path: '01-a.md', status: 'loading' }, {}, false, null]);
    const read = transition(s, { type: 'page-read', path: '01-a.md', text: 'a' });
    expect([editable(read), currentText(read)]).toEqual([true, 'a']);
  });

  it('of a failed read is never editable, so its error line can never be saved over the file', () => {
    const s = run(loaded('index.md'), { type: 'page-read-failed', path: 'index.md', error: 'EACCES' }, {
      type: 'set-draft', path: 'index.md', text: '> Failed to read index.md: EACCES!',
    });
    expect([editable(s), drafts(s)]).toEqual([false, {}]);
  });
});

describe('drafts', () => {
  const ready = [loaded('index.md', '01-a.md'), { type: 'page-read', path: 'index.md', text: 'v1' }] as WorkspaceAction[];

  it('exist exactly while the edited text differs from the text on disk', () => {
    const edited = run(...ready, { type: 'set-draft', path: 'index.md', text: 'v2' });
    expect(drafts(edited)).toEqual({ 'index.md': 'v2' });
    expect(drafts(transition(edited, { type: 'set-draft', path: 'index.md', text: 'v1' }))).toEqual({});
  });

  it('keep what was typed while a save ran, and go when the save wrote them', () => {
    const typedOn = run(
      ...ready,
      { type: 'set-draft', path: 'index.md', text: 'v2' },
      // write_doc("v2") is running; the user types on.
      { type: 'set-draft', path: 'index.md', text: 'v2 and more' },
      { type: 'written', path: 'index.md', text: 'v2' },
    );
    expect([drafts(typedOn), typedOn.drafts.get('index.md')?.base, currentText(typedOn)]).toEqual([
      { 'index.md': 'v2 and more' }, 'v2', 'v2 and more',
    ]);
    const done = transition(typedOn, { type: 'written', path: 'index.md', text: 'v2 and more' });
    expect([drafts(done), currentText(done)]).toEqual([{}, 'v2 and more']);
  });

  it('follow their pages when moves rename them, and so does the selection', () => {
    const s = run(
      ...ready,
      { type: 'set-draft', path: 'index.md', text: 'v2' },
      { type: 'pages-moved', moves: new Map([['index.md', 'index.md'], ['01-a.md', '02-a.md']]) },
      { type: 'select', path: '01-a.md' },
      { type: 'page-read', path: '01-a.md', text: 'a' },
      { type: 'set-draft', path: '01-a.md', text: 'a2' },
      { type: 'pages-moved', moves: new Map([['01-a.md', '03-a.md']]) },
    );
    expect([drafts(s), s.selected, s.page?.path]).toEqual([{ 'index.md': 'v2', '03-a.md': 'a2' }, '03-a.md', '03-a.md']);
  });
});
