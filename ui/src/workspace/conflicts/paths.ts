// Git's conflicting paths (relative to the project folder) as the workspace shows them.

export const DOCS_PREFIX = '.project/docs/';

export interface ConflictPaths {
  /** Pages by their page path; any other file by git's path, or its path in the docs folder. */
  files: string[];
  /** Files that cannot be opened as pages (outside the docs, or not Markdown), by shown path → git's path. */
  wholeFiles: Map<string, string>;
}

export function readConflictPaths(gitPaths: readonly string[]): ConflictPaths {
  const files: string[] = [];
  const wholeFiles = new Map<string, string>();
  for (const path of gitPaths) {
    const inDocs = path.startsWith(DOCS_PREFIX);
    const shown = inDocs ? path.slice(DOCS_PREFIX.length) : path;
    files.push(shown);
    if (!inDocs || !shown.endsWith('.md')) wholeFiles.set(shown, path);
  }
  return { files, wholeFiles };
}
