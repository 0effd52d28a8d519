// @vitest-environment node
import { spawnSync } from 'node:child_process';
import { chmodSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { run, USAGE } from './cli';

let dir: string;
beforeEach(() => {
  dir = mkdtempSync(join(tmpdir(), 'vimora-cli-'));
});
afterEach(() => rmSync(dir, { recursive: true, force: true }));

function files(entries: Record<string, string>): void {
  for (const [name, text] of Object.entries(entries)) {
    mkdirSync(dirname(join(dir, name)), { recursive: true });
    writeFileSync(join(dir, name), text);
  }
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
    // The warning stands, and the parser refuses the type all the same.
    ['a page with a warning the parser refuses', 'warned.md', '```vimora\nelement Zebra 0 0 10 10 ""\n```\n', 2, 1],
    ['a plain wireframe file, every line', 'screen.vimora', 'row 0 0 10 10\nelement label 0 0 1 1 "a" align=left', 2, 1],
  ])('%s', (_, name, text, lines, expected) => {
    files({ [name]: text });
    const { status, stdout } = vimora('lint', name);
    expect(stdout.split('\n').filter(Boolean)).toHaveLength(lines);
    expect(status).toBe(expected);
  });

  it('reports text the rules let through but the parser refuses, and fails the file', () => {
    files({ 'page.md': '# Page\n\n```vimora\nelement button 10 10 120 36 "Save"\nelemnt text 1 2\n```\n' });
    expect(vimora('lint', 'page.md')).toEqual({
      status: 1,
      stdout: 'page.md:5:1: parse-error: Unknown statement keyword "elemnt"\n',
      stderr: '',
    });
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
    expect(stderr).toMatch(/^vimora: missing\.md: cannot read: ENOENT/);
    expect(stdout).toMatch(/^bad\.vimora:1:1: wrong-arity: /);
    expect(status).toBe(2);
  });
});

const read = (name: string) => readFileSync(join(dir, name), 'utf8');
const jsonLines = (stdout: string) => stdout.trimEnd().split('\n').map((line) => JSON.parse(line));

const SCREENS = `---
title: Screens
vimora:
  import: shared/cards.md
---

Intro   with  odd   spacing.

\`\`\`vimora:Login
  element   button 10 10 120 36 "Save"
text 5 5 "Hi"
component Badge(n) w=40
element badge 0 0 40 20 "$n"
end
\`\`\`

Between the fences.

\`\`\`vimora
element Card 0 30 auto auto "" title=Hey
element Badge 0 0 auto 20 "" n=3
\`\`\`
Outro.
`;
const CARDS = '```vimora\ncomponent Card(title) w=100 h=60\n  element label 0 0 100 20 "$title"\nend\n```\n';

describe('vimora parse', () => {
  it('gives each file its document, with components from every fence and from the imported files', () => {
    files({ 'screens.md': SCREENS, 'plain.vimora': 'row 0 0 auto 40\nend\n--- Second\ntext 1 1 "x"\n' });
    rmSync(join(dir, 'shared'), { recursive: true, force: true });
    writeFileSync(join(dir, 'cards.md'), CARDS);
    // The import names shared/cards.md: until it is there, Card is unknown.
    const missing = vimora('parse', 'screens.md');
    expect(missing.stderr).toMatch(/^vimora: screens\.md: cannot read vimora\.import "shared\/cards\.md" \(.*\): ENOENT/);
    expect(jsonLines(missing.stdout)[0]).toMatchObject({ ok: false, error: { message: 'Unknown element type "Card"' } });

    files({ 'shared/cards.md': CARDS });
    const { status, stdout } = vimora('parse', 'screens.md', 'plain.vimora');
    const [page, plain] = jsonLines(stdout);
    expect(Object.keys(page)).toEqual(['file', 'ok', 'document']);
    expect(page.ok).toBe(true);
    expect(page.document.pages.map((p: { name: string }) => p.name)).toEqual(['Login', 'Page 2']);
    expect(page.document.components.map((c: { name: string }) => c.name)).toEqual(['Badge']);
    expect(page.document.pages[1].elements[0]).toMatchObject({ componentName: 'Card', w: 100, h: 60, expanded: [{ label: 'Hey' }] });
    expect(plain).toMatchObject({ file: 'plain.vimora', ok: true });
    expect(plain.document.pages.map((p: { name: string }) => p.name)).toEqual(['Page 1', 'Second']);
    expect(status).toBe(0);
  });

  it.each([
    ['a page body line of a fence', 'page.md', '# T\n\n```vimora\nelement box 0 0 1 1 ""\nelement box 0 0 1 1 Save\n```\n', 5, 'element box 0 0 1 1 Save'],
    ['a component body line', 'page.md', '```vimora\nelement box 0 0 1 1 ""\n```\n\n```vimora\ncomponent C\n  row 0 0 1 1 colour=red\n  end\nend\n```\n', 7, '  row 0 0 1 1 colour=red'],
    ['a line of a later page of a plain file', 'plain.vimora', '--- One\nend\n--- Two\n\n\ntext 0 0 hi\n', 2, 'end'],
    ['a definition that is fine until checked with the others', 'dup.vimora', 'component A\nend\ncomponent A\nend\n', null, null],
  ])('places an error on its line of the file: %s', (_, name, text, line, source) => {
    files({ [name]: text });
    const { status, stdout } = vimora('parse', name);
    expect(jsonLines(stdout)).toEqual([{ file: name, ok: false, error: { message: expect.any(String), line, source } }]);
    expect(status).toBe(1);
  });
});

describe('vimora format', () => {
  const FORMATTED = SCREENS.replace(
    '  element   button 10 10 120 36 "Save"\ntext 5 5 "Hi"\ncomponent Badge(n) w=40\nelement badge 0 0 40 20 "$n"\nend\n',
    'component Badge(n) w=40\n  element badge 0 0 40 20 "$n"\nend\n\nelement button 10 10 120 36 "Save"\nelement label 5 5 200 24 "Hi"\n',
  );

  it('rewrites only the fence bodies of a page, definitions first, and a second run changes nothing', () => {
    files({ 'screens.md': SCREENS, 'shared/cards.md': CARDS });
    expect(vimora('format', 'screens.md')).toEqual({ status: 0, stdout: FORMATTED, stderr: '' });

    chmodSync(join(dir, 'screens.md'), 0o640);
    expect(vimora('format', '--write', 'screens.md')).toEqual({ status: 0, stdout: '', stderr: '' });
    expect(read('screens.md')).toBe(FORMATTED);
    const written = statSync(join(dir, 'screens.md'));
    expect(written.mode & 0o777).toBe(0o640);

    expect(vimora('format', '--write', 'screens.md').status).toBe(0);
    expect(read('screens.md')).toBe(FORMATTED);
    // Not even written again: the same file, untouched.
    expect(statSync(join(dir, 'screens.md'))).toMatchObject({ ino: written.ino, mtimeMs: written.mtimeMs });
  });

  it.each([
    ['a plain wireframe file', 'a.vimora', 'row 0 0 auto 40  gap=8\n  text 1 1 "x"\nend', '--- Page 1\nrow 0 0 auto 40 gap=8\n  element label 1 1 200 24 "x"\nend\n'],
    ['a plain file with front matter and imports', 'b.vimora', '---\nvimora:\n  import: shared/cards.md\n---\n--- Home\nelement Card 0 0 auto auto "" ', '---\nvimora:\n  import: shared/cards.md\n---\n--- Home\nelement Card 0 0 auto auto ""\n'],
    ['a page without fences', 'c.md', '# Notes\n\nelement of surprise\n', '# Notes\n\nelement of surprise\n'],
    ['a text file that is not wireframe text', 'd.txt', 'Just prose.\n', 'Just prose.\n'],
  ])('%s', (_, name, text, formatted) => {
    files({ [name]: text, 'shared/cards.md': CARDS });
    expect(vimora('format', name)).toEqual({ status: 0, stdout: formatted, stderr: '' });
  });

  it('leaves a file with a parse error as it was', () => {
    const text = '```vimora\nelement box 0 0 1 1 ""\nelement box 0 0 1 1 Save\n```\n';
    files({ 'bad.md': text });
    expect(vimora('format', '--write', 'bad.md')).toEqual({ status: 1, stdout: '', stderr: "bad.md:3: 'element' label must be a quoted string\n" });
    expect(read('bad.md')).toBe(text);
  });
});

describe('vimora arguments', () => {
  it.each([
    [[], 'no COMMAND given'],
    [['check', 'a.md'], 'unknown command check'],
    [['lint'], 'no FILE given'],
    [['lint', '--fix', 'a.md'], 'unknown option --fix for lint'],
    [['parse', '--write', 'a.md'], 'unknown option --write for parse'],
  ])('%j is a usage error', (argv, message) => {
    expect(vimora(...argv)).toEqual({ status: 2, stdout: '', stderr: `vimora: ${message}\n${USAGE}\n` });
  });

  it('--help prints the usage; after -- a name may start with a dash', () => {
    expect(vimora('--help')).toEqual({ status: 0, stdout: `${USAGE}\n`, stderr: '' });
    files({ '-odd.vimora': 'element box 0 0 10 10 ""' });
    expect(vimora('lint', '--', '-odd.vimora').status).toBe(0);
  });
});
