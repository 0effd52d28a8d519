// Headless round trip: prints a page as the rich editor would save it.
//   npm --prefix ui run roundtrip -- FILE [--edit-paragraph N TEXT]
// FILE is read relative to the directory npm was started from. A file below
// "{project}/.project/docs/" gets that project root and page path (images
// resolve as in the app); any other file is a page at the root of its folder.
// Exit status: 0 on success, 2 on a usage error or an unreadable file.
import { readFileSync } from 'node:fs';
import { basename, dirname, resolve } from 'node:path';
import { installDom } from './dom';

const USAGE = 'usage: npm --prefix ui run roundtrip -- FILE [--edit-paragraph N TEXT]';

function fail(message: string): never {
  process.stderr.write(`roundtrip: ${message}\n${USAGE}\n`);
  process.exit(2);
}

/** Project root and page path for a file path. */
export function pagePlace(file: string): { projectRoot: string; relPath: string } {
  const marker = '/.project/docs/';
  const at = file.lastIndexOf(marker);
  if (at >= 0) return { projectRoot: file.slice(0, at), relPath: file.slice(at + marker.length) };
  return { projectRoot: dirname(file), relPath: basename(file) };
}

async function main(argv: string[]): Promise<void> {
  let file: string | undefined;
  let edit: { paragraph: number; text: string } | undefined;
  for (let i = 0; i < argv.length; i++) {
    const arg = argv[i]!;
    if (arg === '--edit-paragraph') {
      const n = Number(argv[i + 1]);
      const text = argv[i + 2];
      if (!Number.isInteger(n) || n < 1 || text === undefined) fail('--edit-paragraph needs a paragraph number (from 1) and a text');
      edit = { paragraph: n, text };
      i += 2;
    } else if (arg === '-h' || arg === '--help') {
      process.stdout.write(USAGE + '\n');
      return;
    } else if (arg.startsWith('--') || file !== undefined) fail(`unexpected argument ${arg}`);
    else file = arg;
  }
  if (file === undefined) fail('no FILE given');
  const path = resolve(process.env.INIT_CWD ?? process.cwd(), file);
  let text: string;
  try {
    text = readFileSync(path, 'utf8');
  } catch (error) {
    fail(`cannot read ${file}: ${(error as Error).message}`);
  }
  installDom();
  const { roundTripPage } = await import('../src/workspace/roundtrip/headless');
  let out: string;
  try {
    out = roundTripPage(text, { ...pagePlace(path), edit });
  } catch (error) {
    if (error instanceof RangeError) fail(error.message);
    throw error;
  }
  process.stdout.write(out);
}

await main(process.argv.slice(2));
