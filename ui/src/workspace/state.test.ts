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

describe('the pull prompt', () => {
  const sync = (upstream: string | null, behind: number): WorkspaceAction => ({
    type: 'sync',
    sync: { branch: 'main', upstream, ahead: 0, behind, fetched: true, fetch_error: null },
  });
  const later: WorkspaceAction = { type: 'pull-prompt', behind: null };

  it('opens once per upstream and count: dismissed, it comes back only when either changes', () => {
    const opened = (s: WorkspaceState) => s.pullPrompt?.behind ?? null;
    let s = run(sync('origin/main', 3));
    expect(opened(s)).toBe(3);
    s = transition(transition(s, later), sync('origin/main', 3));
    expect(opened(s)).toBe(null);
    expect(opened(transition(s, sync('origin/main', 4)))).toBe(4);
    expect(opened(transition(s, sync('fork/main', 3)))).toBe(3);
    expect(opened(run(sync(null, 3)))).toBe(null);
    expect(opened(run(sync('origin/main', 0)))).toBe(null);
  });

  it('never opens over a conflict, and a hand-over closes it', () => {
    const conflict: WorkspaceAction = { type: 'conflicts', gitPaths: ['.project/docs/a.md'], origin: 'merge', heldStash: false };
    expect(run(conflict, sync('origin/main', 2)).pullPrompt).toBe(null);
    expect(run(sync('origin/main', 2), conflict).pullPrompt).toBe(null);
    // Once the merge is done the same pair can still be offered.
    expect(run(conflict, sync('origin/main', 2), { type: 'conflicts-cleared' }, sync('origin/main', 2)).pullPrompt).toEqual({ behind: 2 });
  });
});

describe('conflicts', () => {
  const handOver = (...gitPaths: string[]): WorkspaceAction => ({ type: 'conflicts', gitPaths, origin: 'merge', heldStash: false });

  it('takes pages by their page path and keeps every other file whole, with the path git needs', () => {
    const c = run(handOver('.project/docs/guide/a.md', 'src/app.ts', '.project/docs/img/x.png', 'notes.md')).conflicts!;
    expect([c.files, [...c.wholeFiles], c.dialogOpen]).toEqual([
      ['guide/a.md', 'src/app.ts', 'img/x.png', 'notes.md'],
      [['src/app.ts', 'src/app.ts'], ['img/x.png', '.project/docs/img/x.png'], ['notes.md', 'notes.md']],
      true,
    ]);
    expect(run(handOver()).conflicts).toBe(null);
  });

  it('grows its resolved set with its own files only, until cleared', () => {
    const s = run(
      handOver('.project/docs/a.md', '.project/docs/b.md'),
      { type: 'conflict-resolved', path: 'a.md' },
      { type: 'conflict-resolved', path: 'elsewhere.md' },
      { type: 'conflicts-dialog', open: false },
    );
    expect([[...s.conflicts!.resolved], s.conflicts!.dialogOpen]).toEqual([['a.md'], false]);
    expect(transition(s, { type: 'conflicts-cleared' }).conflicts).toBe(null);
  });
});
