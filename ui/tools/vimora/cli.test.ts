// @vitest-environment node
import { spawnSync } from 'node:child_process';
import { chmodSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { createCanvas, loadImage } from '@napi-rs/canvas';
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

async function vimora(...argv: string[]) {
  let stdout = '';
  let stderr = '';
  const status = await run(argv, dir, { stdout: (t) => (stdout += t), stderr: (t) => (stderr += t) });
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
  it('reads only the fences of a Markdown page, with the page\'s line numbers', async () => {
    files({ 'page.md': PAGE });
    const { status, stdout, stderr } = await vimora('lint', 'page.md');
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
  ])('%s', async (_, name, text, lines, expected) => {
    files({ [name]: text });
    const { status, stdout } = await vimora('lint', name);
    expect(stdout.split('\n').filter(Boolean)).toHaveLength(lines);
    expect(status).toBe(expected);
  });

  it('reports text the rules let through but the parser refuses, and fails the file', async () => {
    files({ 'page.md': '# Page\n\n```vimora\nelement button 10 10 120 36 "Save"\nelemnt text 1 2\n```\n' });
    expect(await vimora('lint', 'page.md')).toEqual({
      status: 1,
      stdout: 'page.md:5:1: parse-error: Unknown statement keyword "elemnt"\n',
      stderr: '',
    });
  });

  it('runs through npm, reading files from the folder npm was started in', async () => {
    files({ 'page.md': PAGE });
    const ui = fileURLToPath(new URL('../..', import.meta.url));
    const npm = spawnSync('npm', ['--prefix', ui, 'run', '--silent', 'vimora', '--', 'lint', 'page.md'], { cwd: dir, encoding: 'utf8' });
    expect(npm.stdout).toMatch(/^page\.md:10:26: missing-coord: /);
    expect(npm.status).toBe(1);
  }, 120_000);

  it('goes on past a file it cannot read, and ends with status 2', async () => {
    files({ 'bad.vimora': 'element' });
    const { status, stdout, stderr } = await vimora('lint', 'missing.md', 'bad.vimora');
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
  it('gives each file its document, with components from every fence and from the imported files', async () => {
    files({ 'screens.md': SCREENS, 'plain.vimora': 'row 0 0 auto 40\nend\n--- Second\ntext 1 1 "x"\n' });
    rmSync(join(dir, 'shared'), { recursive: true, force: true });
    writeFileSync(join(dir, 'cards.md'), CARDS);
    // The import names shared/cards.md: until it is there, Card is unknown.
    const missing = await vimora('parse', 'screens.md');
    expect(missing.stderr).toMatch(/^vimora: screens\.md: cannot read vimora\.import "shared\/cards\.md" \(.*\): ENOENT/);
    expect(jsonLines(missing.stdout)[0]).toMatchObject({ ok: false, error: { message: 'Unknown element type "Card"' } });

    files({ 'shared/cards.md': CARDS });
    const { status, stdout } = await vimora('parse', 'screens.md', 'plain.vimora');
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
  ])('places an error on its line of the file: %s', async (_, name, text, line, source) => {
    files({ [name]: text });
    const { status, stdout } = await vimora('parse', name);
    expect(jsonLines(stdout)).toEqual([{ file: name, ok: false, error: { message: expect.any(String), line, source } }]);
    expect(status).toBe(1);
  });
});

describe('vimora format', () => {
  const FORMATTED = SCREENS.replace(
    '  element   button 10 10 120 36 "Save"\ntext 5 5 "Hi"\ncomponent Badge(n) w=40\nelement badge 0 0 40 20 "$n"\nend\n',
    'component Badge(n) w=40\n  element badge 0 0 40 20 "$n"\nend\n\nelement button 10 10 120 36 "Save"\nelement label 5 5 200 24 "Hi"\n',
  );

  it('rewrites only the fence bodies of a page, definitions first, and a second run changes nothing', async () => {
    files({ 'screens.md': SCREENS, 'shared/cards.md': CARDS });
    expect(await vimora('format', 'screens.md')).toEqual({ status: 0, stdout: FORMATTED, stderr: '' });

    chmodSync(join(dir, 'screens.md'), 0o640);
    expect(await vimora('format', '--write', 'screens.md')).toEqual({ status: 0, stdout: '', stderr: '' });
    expect(read('screens.md')).toBe(FORMATTED);
    const written = statSync(join(dir, 'screens.md'));
    expect(written.mode & 0o777).toBe(0o640);

    expect((await vimora('format', '--write', 'screens.md')).status).toBe(0);
    expect(read('screens.md')).toBe(FORMATTED);
    // Not even written again: the same file, untouched.
    expect(statSync(join(dir, 'screens.md'))).toMatchObject({ ino: written.ino, mtimeMs: written.mtimeMs });
  });

  it.each([
    ['a plain wireframe file', 'a.vimora', 'row 0 0 auto 40  gap=8\n  text 1 1 "x"\nend', '--- Page 1\nrow 0 0 auto 40 gap=8\n  element label 1 1 200 24 "x"\nend\n'],
    ['a plain file with front matter and imports', 'b.vimora', '---\nvimora:\n  import: shared/cards.md\n---\n--- Home\nelement Card 0 0 auto auto "" ', '---\nvimora:\n  import: shared/cards.md\n---\n--- Home\nelement Card 0 0 auto auto ""\n'],
    ['a page without fences', 'c.md', '# Notes\n\nelement of surprise\n', '# Notes\n\nelement of surprise\n'],
    ['a text file that is not wireframe text', 'd.txt', 'Just prose.\n', 'Just prose.\n'],
  ])('%s', async (_, name, text, formatted) => {
    files({ [name]: text, 'shared/cards.md': CARDS });
    expect(await vimora('format', name)).toEqual({ status: 0, stdout: formatted, stderr: '' });
  });

  it('leaves a file with a parse error as it was', async () => {
    const text = '```vimora\nelement box 0 0 1 1 ""\nelement box 0 0 1 1 Save\n```\n';
    files({ 'bad.md': text });
    expect(await vimora('format', '--write', 'bad.md')).toEqual({ status: 1, stdout: '', stderr: "bad.md:3: 'element' label must be a quoted string\n" });
    expect(read('bad.md')).toBe(text);
  });
});

describe('vimora render', () => {
  const BUTTONS = '```vimora:Login\nelement Card 0 0 auto auto "" title=Hi\nelement primary-button 900 20 140 36 "Go"\n```\n';
  const PAGE_WITH_IMPORT = `---\nvimora:\n  import: shared/cards.md\n---\n\n\`\`\`vimora:Home\nelement box 0 0 10 10 ""\n\`\`\`\n\n${BUTTONS}`;

  /** The colour of one pixel of a PNG written by the tool. */
  async function pixel(name: string, x: number, y: number): Promise<{ width: number; height: number; rgb: number[] }> {
    const image = await loadImage(readFileSync(join(dir, name)));
    const canvas = createCanvas(image.width, image.height);
    const ctx = canvas.getContext('2d');
    ctx.drawImage(image, 0, 0);
    return { width: image.width, height: image.height, rgb: [...ctx.getImageData(x, y, 1, 1).data.slice(0, 3)] };
  }

  it('draws the named page with imported components, grown to its content', async () => {
    files({ 'screens.md': PAGE_WITH_IMPORT, 'shared/cards.md': CARDS });
    const result = await vimora('render', 'screens.md', '--page', 'Login', '--fit', 'content', '--out', 'login.png');
    expect(result).toEqual({ status: 0, stdout: 'login.png: 1056×600\n', stderr: '' });
    // The primary button's blue, inside its wobbly outline and away from its text.
    expect(await pixel('login.png', 915, 30)).toEqual({ width: 1056, height: 600, rgb: [0x3b, 0x82, 0xc4] });
  });

  it.each([
    // Home holds only a small box: the page background shows where Login has its button.
    ['the first page by default', [], 860, [400, 38], [0xfa, 0xfa, 0xf8]],
    ['a page by index, at a given size', ['--page', '1', '--width', '1200', '--height', '300'], 1200, [915, 30], [0x3b, 0x82, 0xc4]],
  ])('%s', async (_, options, width, [x, y], rgb) => {
    files({ 'screens.md': PAGE_WITH_IMPORT, 'shared/cards.md': CARDS });
    expect((await vimora('render', 'screens.md', ...options, '--out', 'out.png')).status).toBe(0);
    expect(await pixel('out.png', x!, y!)).toMatchObject({ width, rgb });
  });

  it('writes nothing for text that does not parse', async () => {
    files({ 'bad.vimora': 'element box 0 0 10 10 ""\nelement buton 0 0 1 1 ""\n' });
    expect(await vimora('render', 'bad.vimora', '--out', 'bad.png')).toEqual({ status: 1, stdout: '', stderr: 'bad.vimora:2: Unknown element type "buton"\n' });
    expect(() => statSync(join(dir, 'bad.png'))).toThrow();
  });

  it.each([
    [['render', 'a.md'], 'render needs --out OUT.png'],
    [['render', 'a.md', 'b.md', '--out', 'x.png'], 'render draws one FILE at a time'],
    [['render', 'a.md', '--width', '0', '--out', 'x.png'], '--width must be a whole number from 1 to 16384, got 0'],
    [['render', 'a.md', '--fit', 'page', '--out', 'x.png'], '--fit takes only "content", got page'],
    [['render', 'a.md', '--out'], '--out needs a value'],
    [['lint', '--out', 'x.png', 'a.md'], 'unknown option --out for lint'],
  ])('%j is a usage error', async (argv, message) => {
    expect(await vimora(...argv)).toEqual({ status: 2, stdout: '', stderr: `vimora: ${message}\n${USAGE}\n` });
  });
});

describe('vimora arguments', () => {
  it.each([
    [[], 'no COMMAND given'],
    [['check', 'a.md'], 'unknown command check'],
    [['lint'], 'no FILE given'],
    [['lint', '--fix', 'a.md'], 'unknown option --fix for lint'],
    [['parse', '--write', 'a.md'], 'unknown option --write for parse'],
  ])('%j is a usage error', async (argv, message) => {
    expect(await vimora(...argv)).toEqual({ status: 2, stdout: '', stderr: `vimora: ${message}\n${USAGE}\n` });
  });

  it('--help prints the usage; after -- a name may start with a dash', async () => {
    expect(await vimora('--help')).toEqual({ status: 0, stdout: `${USAGE}\n`, stderr: '' });
    files({ '-odd.vimora': 'element box 0 0 10 10 ""' });
    expect((await vimora('lint', '--', '-odd.vimora')).status).toBe(0);
  });
});
