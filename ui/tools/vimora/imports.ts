// The files whose component definitions a wireframe file imports: the
// `vimora.import` list of its front matter, each path relative to the file's
// folder. Like the read view, the tool follows plain paths only, no patterns.
import { readFileSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { readWireframeMeta } from '../../src/vimora';

const PATTERN = /[*?[{]/;

/** The imported texts, in the order listed; `warn` hears of every import left out. */
export function importedTexts(path: string, text: string, warn: (message: string) => void): string[] {
  const listed = readWireframeMeta(text).meta.vimora?.import;
  const targets = typeof listed === 'string' ? [listed] : (listed ?? []);
  const texts: string[] = [];
  for (const target of targets) {
    if (PATTERN.test(target)) {
      warn(`skipping the pattern "${target}" in vimora.import: only plain paths are followed`);
      continue;
    }
    const imported = resolve(dirname(path), target);
    try {
      texts.push(readFileSync(imported, 'utf8'));
    } catch (error) {
      warn(`cannot read vimora.import "${target}" (${imported}): ${(error as Error).message}`);
    }
  }
  return texts;
}
