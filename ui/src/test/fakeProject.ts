// A docs folder held in memory behind the fake backend: the page commands read
// and write it, and git answers as for a clean checkout.
import type { DocEntry } from '../platform/types';
import { installFakeBackend, type FakeBackend, type FakeCommands } from './fakeBackend';

/** Top-level pages titled by `title` (default: the file name without number and ".md"). */
const entry = (relPath: string, title: (relPath: string) => string): DocEntry => ({
  id: relPath.replace(/\.md$/, ''),
  rel_path: relPath,
  title: title(relPath),
  icon: null,
  depth: relPath.split('/').length - 1,
  parent_id: null,
  is_dir: false,
});

export function installFakeProject(
  files: Record<string, string>,
  more: FakeCommands = {},
  title: (relPath: string) => string = (p) => p.replace(/^\d+-|\.md$/g, ''),
): { disk: Map<string, string>; backend: FakeBackend } {
  const disk = new Map(Object.entries(files));
  const backend = installFakeBackend({
    list_docs: () => [...disk.keys()].map((p) => entry(p, title)),
    read_doc: ({ relPath }) => disk.get(String(relPath)) ?? Promise.reject('No such file or directory (os error 2)'),
    write_doc: ({ relPath, content }) => void disk.set(String(relPath), String(content)),
    watch_project: () => null,
    unwatch_project: () => null,
    git_status: () => [],
    git_last_commit: () => null,
    git_sync_status: () => ({ branch: 'main', upstream: null, ahead: 0, behind: 0, fetched: false, fetch_error: null }),
    'shell.set_close_guard': () => null,
    'shell.close': () => null,
    ...more,
  });
  return { disk, backend };
}
