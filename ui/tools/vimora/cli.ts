// The wireframe tool: parses, formats and lints the wireframes of Markdown
// pages (`.md`, `.markdown`: their `vimora` fences) and of plain wireframe
// files (any other name: the whole text).
//
//   parse FILE…             one JSON line a file: {"file", "ok": true, "document"}
//                           or {"file", "ok": false, "error": {"message", "line", "source"}}
//   format [--write] FILE…  the formatted text; with --write each file rewritten
//                           in place (atomically, and only when it changes)
//   lint FILE…              file:line:col: rule: message, one issue a line
//   render FILE [--page NAME|INDEX] [--width W --height H] [--fit content] --out OUT.png
//                           one page drawn to a PNG as the application draws it
//                           (860×600 unless told; --fit content grows the picture
//                           to hold every element)
//
// Files are read relative to `cwd` and named in the output as given; a line is
// a line of the file. Components come from the file itself and from the files
// its front matter imports (`vimora.import`, paths relative to the file).
// Exit status: 0 when every file is clean, 1 when any file has a parse error
// or a lint error (warnings alone leave it clean), 2 for a usage error, a file
// that cannot be read or written, or a fault of the tool itself.
import { chmodSync, closeSync, fsyncSync, openSync, readFileSync, realpathSync, renameSync, rmSync, statSync, writeFileSync, writeSync } from 'node:fs';
import { basename, dirname, join, resolve } from 'node:path';
import { parseDocument, VimoraParseError } from '../../src/vimora';
import { lintVimora } from '../../src/vimora/lint';
import { DEFAULT_SIZE } from '../../src/vimora/render/prepare';
import { formatMarkdownPage, formatWireframeFile } from './format';
import { importedTexts } from './imports';
import { fileLineOf, wireframeLines } from './pages';

export const USAGE = [
  'usage: npm --prefix ui run vimora -- parse FILE…',
  '       npm --prefix ui run vimora -- format [--write] FILE…',
  '       npm --prefix ui run vimora -- lint FILE…',
  '       npm --prefix ui run vimora -- render FILE [--page NAME|INDEX] [--width W --height H] [--fit content] --out OUT.png',
].join('\n');

export interface Output {
  stdout: (text: string) => void;
  stderr: (text: string) => void;
}

export type ExitStatus = 0 | 1 | 2;

const COMMANDS = ['parse', 'format', 'lint', 'render'] as const;
type Command = (typeof COMMANDS)[number];

interface Invocation {
  command: Command;
  write: boolean;
  files: string[];
  picture: PictureOptions;
}

interface PictureOptions {
  page?: string;
  width: number;
  height: number;
  fitContent: boolean;
  out?: string;
}

const RENDER_OPTIONS = ['--page', '--width', '--height', '--fit', '--out'];

function pictureOption(picture: PictureOptions, option: string, value: string | undefined): void {
  if (value === undefined) throw new UsageError(`${option} needs a value`);
  const size = () => {
    const n = Number(value);
    if (!Number.isInteger(n) || n < 1 || n > 16384) throw new UsageError(`${option} must be a whole number from 1 to 16384, got ${value}`);
    return n;
  };
  if (option === '--page') picture.page = value;
  else if (option === '--width') picture.width = size();
  else if (option === '--height') picture.height = size();
  else if (option === '--out') picture.out = value;
  else if (value === 'content') picture.fitContent = true;
  else throw new UsageError(`--fit takes only "content", got ${value}`);
}

class UsageError extends Error {}

function readArguments(argv: readonly string[]): Invocation | 'help' {
  const [command, ...rest] = argv;
  if (command === '-h' || command === '--help') return 'help';
  if (command === undefined) throw new UsageError('no COMMAND given');
  if (!(COMMANDS as readonly string[]).includes(command)) throw new UsageError(`unknown command ${command}`);
  const invocation: Invocation = {
    command: command as Command, write: false, files: [], picture: { ...DEFAULT_SIZE, fitContent: false },
  };
  let options = true;
  for (let i = 0; i < rest.length; i++) {
    const arg = rest[i]!;
    if (options && arg === '--') options = false;
    else if (options && arg === '--write' && command === 'format') invocation.write = true;
    else if (options && command === 'render' && RENDER_OPTIONS.includes(arg)) pictureOption(invocation.picture, arg, rest[++i]);
    else if (options && arg.startsWith('-') && arg !== '-') throw new UsageError(`unknown option ${arg} for ${command}`);
    else invocation.files.push(arg);
  }
  if (invocation.files.length === 0) throw new UsageError('no FILE given');
  if (command === 'render') {
    if (invocation.files.length > 1) throw new UsageError('render draws one FILE at a time');
    if (invocation.picture.out === undefined) throw new UsageError('render needs --out OUT.png');
  }
  return invocation;
}

/** A Markdown page holds its wireframes in fences; any other file is wireframe text throughout. */
export const isMarkdownPage = (file: string) => /\.(md|markdown)$/i.test(file);

interface Subject {
  /** As given on the command line. */
  file: string;
  path: string;
  text: string;
  markdown: boolean;
  out: Output;
}

/** The file itself cannot be read or written: not a problem of its wireframes. */
class FileError extends Error {}

function readText(path: string): string {
  try {
    return readFileSync(path, 'utf8');
  } catch (error) {
    throw new FileError(`cannot read: ${(error as Error).message}`);
  }
}

const imports = ({ file, path, text, out }: Subject) =>
  importedTexts(path, text, (message) => out.stderr(`vimora: ${file}: ${message}\n`));

function errorRecord({ text, markdown }: Subject, error: VimoraParseError) {
  const line = error.line === undefined || error.source === undefined ? error.line : (fileLineOf(text, markdown, error.line, error.source) ?? error.line);
  return { message: error.message, line: line ?? null, source: error.source ?? null };
}

function lint(subject: Subject): ExitStatus {
  const { file, text, markdown, out } = subject;
  let status: ExitStatus = 0;
  for (const issue of lintVimora(markdown ? wireframeLines(text) : text)) {
    out.stdout(`${file}:${issue.line}:${issue.column}: ${issue.rule}: ${issue.message}\n`);
    if (issue.severity === 'error') status = 1;
  }
  if (status !== 0) return status;
  // The rules cover the usual slips, not the whole language: a file is clean only if it also parses.
  try {
    parseDocument(markdown ? wireframeLines(text) : text, { imports: imports(subject) });
  } catch (error) {
    if (!(error instanceof VimoraParseError)) throw error;
    const { line, message } = errorRecord(subject, error);
    out.stdout(`${file}:${line ?? 1}:1: parse-error: ${message}\n`);
    return 1;
  }
  return status;
}

function parse(subject: Subject): ExitStatus {
  const { file, text, out } = subject;
  try {
    const document = parseDocument(subject.markdown ? wireframeLines(text) : text, { imports: imports(subject) });
    out.stdout(JSON.stringify({ file, ok: true, document }) + '\n');
    return 0;
  } catch (error) {
    if (!(error instanceof VimoraParseError)) throw error;
    out.stdout(JSON.stringify({ file, ok: false, error: errorRecord(subject, error) }) + '\n');
    return 1;
  }
}

/** Replaces the file at once: readers see the old text or the new one, never a part. */
function writeAtomically(path: string, text: string): void {
  const target = realpathSync(path);
  const temp = join(dirname(target), `.${basename(target)}.vimora-${process.pid}.tmp`);
  try {
    const fd = openSync(temp, 'wx');
    try {
      writeSync(fd, text);
      fsyncSync(fd);
    } finally {
      closeSync(fd);
    }
    chmodSync(temp, statSync(target).mode & 0o7777);
    renameSync(temp, target);
  } catch (error) {
    rmSync(temp, { force: true });
    throw new FileError(`cannot write: ${(error as Error).message}`);
  }
}

function format(subject: Subject, write: boolean): ExitStatus {
  const { file, path, text, markdown, out } = subject;
  let formatted: string;
  try {
    formatted = (markdown ? formatMarkdownPage : formatWireframeFile)(text, imports(subject));
  } catch (error) {
    if (!(error instanceof VimoraParseError)) throw error;
    const { line, message } = errorRecord(subject, error);
    out.stderr(`${file}${line === null ? '' : `:${line}`}: ${message}\n`);
    return 1;
  }
  if (!write) out.stdout(formatted);
  else if (formatted !== text) writeAtomically(path, formatted);
  return 0;
}

async function picture(subject: Subject, options: PictureOptions, cwd: string): Promise<ExitStatus> {
  const { file, text, markdown, out } = subject;
  const target = resolve(cwd, options.out!);
  // Loaded only here: the other commands need no canvas.
  const { renderPng } = await import('./renderFile');
  let drawn;
  try {
    drawn = await renderPng({ ...options, text: markdown ? wireframeLines(text) : text, imports: imports(subject) });
  } catch (error) {
    if (!(error instanceof VimoraParseError)) throw error;
    const { line, message } = errorRecord(subject, error);
    out.stderr(`${file}${line === null ? '' : `:${line}`}: ${message}\n`);
    return 1;
  }
  try {
    writeFileSync(target, drawn.png);
  } catch (error) {
    throw new FileError(`cannot write ${options.out}: ${(error as Error).message}`);
  }
  out.stdout(`${options.out}: ${drawn.width}×${drawn.height}\n`);
  return 0;
}

export async function run(argv: readonly string[], cwd: string, out: Output): Promise<ExitStatus> {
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
  const { command, write } = invocation;
  let status: ExitStatus = 0;
  for (const file of invocation.files) {
    const path = resolve(cwd, file);
    let fileStatus: ExitStatus;
    try {
      const subject: Subject = { file, path, text: readText(path), markdown: isMarkdownPage(file), out };
      fileStatus =
        command === 'lint' ? lint(subject)
        : command === 'parse' ? parse(subject)
        : command === 'render' ? await picture(subject, invocation.picture, cwd)
        : format(subject, write);
    } catch (error) {
      if (!(error instanceof FileError)) throw error;
      out.stderr(`vimora: ${file}: ${error.message}\n`);
      fileStatus = 2;
    }
    status = Math.max(status, fileStatus) as ExitStatus;
  }
  return status;
}
