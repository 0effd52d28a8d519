// The wireframe tool: lints, parses and formats the wireframes of Markdown
// pages (their `vimora` fences) and of plain wireframe files.
//
//   npm --prefix ui run vimora -- lint FILE…            file:line:col: rule: message
//
// Files are read relative to `cwd` and named in the output as given. Exit
// status: 0 when every file is clean, 1 when any file has a parse error or a
// lint error (warnings alone leave it clean), 2 for a usage error, a file that
// cannot be read or written, or a fault of the tool itself.
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { lintVimora } from '../../src/vimora/lint';
import { wireframeLines } from './pages';

export const USAGE = 'usage: npm --prefix ui run vimora -- lint FILE…';

export interface Output {
  stdout: (text: string) => void;
  stderr: (text: string) => void;
}

export type ExitStatus = 0 | 1 | 2;

const COMMANDS = ['lint'] as const;
type Command = (typeof COMMANDS)[number];

interface Invocation {
  command: Command;
  files: string[];
}

class UsageError extends Error {}

function readArguments(argv: readonly string[]): Invocation | 'help' {
  const [command, ...rest] = argv;
  if (command === '-h' || command === '--help') return 'help';
  if (command === undefined) throw new UsageError('no COMMAND given');
  if (!(COMMANDS as readonly string[]).includes(command)) throw new UsageError(`unknown command ${command}`);
  const files: string[] = [];
  let options = true;
  for (const arg of rest) {
    if (options && arg === '--') options = false;
    else if (options && arg.startsWith('-') && arg !== '-') throw new UsageError(`unknown option ${arg}`);
    else files.push(arg);
  }
  if (files.length === 0) throw new UsageError('no FILE given');
  return { command: command as Command, files };
}

/** A Markdown page holds its wireframes in fences; any other file is wireframe text throughout. */
export const isMarkdownPage = (file: string) => /\.(md|markdown)$/i.test(file);

function lintFile(file: string, text: string, out: Output): ExitStatus {
  const wireframe = isMarkdownPage(file) ? wireframeLines(text) : text;
  let status: ExitStatus = 0;
  for (const issue of lintVimora(wireframe)) {
    out.stdout(`${file}:${issue.line}:${issue.column}: ${issue.rule}: ${issue.message}\n`);
    if (issue.severity === 'error') status = 1;
  }
  return status;
}

export function run(argv: readonly string[], cwd: string, out: Output): ExitStatus {
  let invocation: Invocation | 'help';
  try {
    invocation = readArguments(argv);
  } catch (error) {
    if (!(error instanceof UsageError)) throw error;
    out.stderr(`vimora: ${error.message}\n${USAGE}\n`);
    return 2;
  }
  if (invocation === 'help') {
    out.stdout(`${USAGE}\n`);
    return 0;
  }
  let status: ExitStatus = 0;
  for (const file of invocation.files) {
    let text: string;
    try {
      text = readFileSync(resolve(cwd, file), 'utf8');
    } catch (error) {
      out.stderr(`vimora: cannot read ${file}: ${(error as Error).message}\n`);
      status = 2;
      continue;
    }
    status = Math.max(status, lintFile(file, text, out)) as ExitStatus;
  }
  return status;
}
