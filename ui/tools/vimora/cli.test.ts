// @vitest-environment node
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { run, USAGE } from './cli';

let dir: string;
beforeEach(() => {
  dir = mkdtempSync(join(tmpdir(), 'vimora-cli-'));
});
afterEach(() => rmSync(dir, { recursive: true, force: true }));

function files(entries: Record<string, string>): void {
  for (const [name, text] of Object.entries(entries)) writeFileSync(join(dir, name), text);
}

function vimora(...argv: string[]) {
  let stdout = '';
  let stderr = '';
  const status = run(argv, dir, { stdout: (t) => (stdout += t), stderr: (t) => (stderr += t) });
  return { status, stdout, stderr };
}

const PAGE = `---
title: Screens
---

# Screens

row of prose that only looks like a statement

\`\`\`vimora:Login
element button 10 10 120 "Save"
element buton 0 0 100 30 "x"
\`\`\`

\`\`\`js
element of code
\`\`\`
`;

describe('vimora lint', () => {
  it('reads only the fences of a Markdown page, with the page\'s line numbers', () => {
    files({ 'page.md': PAGE });
    const { status, stdout, stderr } = vimora('lint', 'page.md');
    expect(stdout.split('\n')).toEqual([
      'page.md:10:26: missing-coord: element line has 5 slots ending in a quoted label, but Vimora requires 6 (TYPE X Y W H "Label"). One of X/Y/W/H is missing — count the numbers between TYPE and the label and add the dropped coord.',
      'page.md:11:9: unknown-type: "buton" is not a built-in element type. Did you mean `button`? If this is a composite component you defined in this doc, ignore — otherwise check references/elements.md.',
      '',
    ]);
    expect([status, stderr]).toEqual([1, '']);
  });

  it.each([
    ['a clean page', 'clean.md', '```vimora\nelement box 0 0 10 10 ""\n```\nrow of houses\n', 0, 0],
    ['a page with warnings only', 'warned.md', '```vimora\nelement Zebra 0 0 10 10 ""\n```\n', 1, 0],
    ['a plain wireframe file, every line', 'screen.vimora', 'row 0 0 10 10\nelement label 0 0 1 1 "a" align=left', 2, 1],
  ])('%s', (_, name, text, lines, expected) => {
    files({ [name]: text });
    const { status, stdout } = vimora('lint', name);
    expect(stdout.split('\n').filter(Boolean)).toHaveLength(lines);
    expect(status).toBe(expected);
  });

  it('runs through npm, reading files from the folder npm was started in', () => {
    files({ 'page.md': PAGE });
    const ui = fileURLToPath(new URL('../..', import.meta.url));
    const npm = spawnSync('npm', ['--prefix', ui, 'run', '--silent', 'vimora', '--', 'lint', 'page.md'], { cwd: dir, encoding: 'utf8' });
    expect(npm.stdout).toMatch(/^page\.md:10:26: missing-coord: /);
    expect(npm.status).toBe(1);
  }, 120_000);

  it('goes on past a file it cannot read, and ends with status 2', () => {
    files({ 'bad.vimora': 'element' });
    const { status, stdout, stderr } = vimora('lint', 'missing.md', 'bad.vimora');
    expect(stderr).toMatch(/^vimora: cannot read missing\.md: ENOENT/);
    expect(stdout).toMatch(/^bad\.vimora:1:1: wrong-arity: /);
    expect(status).toBe(2);
  });
});

describe('vimora arguments', () => {
  it.each([
    [[], 'no COMMAND given'],
    [['check', 'a.md'], 'unknown command check'],
    [['lint'], 'no FILE given'],
    [['lint', '--fix', 'a.md'], 'unknown option --fix'],
  ])('%j is a usage error', (argv, message) => {
    expect(vimora(...argv)).toEqual({ status: 2, stdout: '', stderr: `vimora: ${message}\n${USAGE}\n` });
  });

  it('--help prints the usage; after -- a name may start with a dash', () => {
    expect(vimora('--help')).toEqual({ status: 0, stdout: `${USAGE}\n`, stderr: '' });
    files({ '-odd.vimora': 'end' });
    expect(vimora('lint', '--', '-odd.vimora').status).toBe(0);
  });
});
