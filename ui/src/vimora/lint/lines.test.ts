import { describe, expect, it } from 'vitest';
import { classifyLine, forEachLine, tokenize, type ClassifiedLine } from './lines';

describe('lint tokens', () => {
  it.each([
    ['plain words', 'a  bc', [{ value: 'a', raw: 'a', start: 0, end: 1 }, { value: 'bc', raw: 'bc', start: 3, end: 5 }]],
    ['a quoted string with its escapes', String.raw`"a\"b\\c\nd\te\q"`, [{ value: 'a"b\\c\nd\te\\q', quoted: true, closed: true, end: 17 }]],
    ['a quote right after a closing quote starts a new token', '"a""b"', [{ value: 'a', end: 3 }, { value: 'b', start: 3 }]],
    ['a quoted segment joins an unquoted token', 'label="Two words"x y', [{ value: 'label=Two wordsx', quoted: false, closed: true }, { value: 'y' }]],
    ['any whitespace separates', 'a\u00a0b\tc', [{ value: 'a' }, { value: 'b' }, { value: 'c' }]],
    ['an open quote runs to the end', 'a "b c', [{ value: 'a' }, { value: 'b c', quoted: true, closed: false, unclosedAt: 2, end: 6 }]],
    ['an open segment leaves its token open', 'x label="b c', [{ value: 'x' }, { value: 'label=b c', quoted: false, closed: false, unclosedAt: 8 }]],
  ])('%s', (_, text, expected) => {
    const tokens = tokenize(text);
    expect(tokens).toHaveLength(expected.length);
    expected.forEach((want, i) => expect(tokens[i]).toMatchObject(want));
  });
});

describe('line classification', () => {
  it.each([
    ['', 'blank'],
    ['   \t', 'blank'],
    ['  # a note', 'comment'],
    ['element button 0 0 1 1 ""', 'element'],
    ['  end', 'end'],
    ['slot header', 'slot'],
    ['row#main 0 0 10 10', 'unknown'],
    ['elements of style', 'unknown'],
    ['"element" 0 0', 'unknown'],
    ['Element button', 'unknown'],
  ])('%j is %s', (raw, kind) => {
    expect(classifyLine(raw, 1).kind).toBe(kind);
  });

  it('keeps the indent apart and gives tokens offsets in the trimmed text', () => {
    const line = classifyLine('\t  row 1 2  ', 4);
    expect(line).toMatchObject({ number: 4, indent: '\t  ', text: 'row 1 2', keyword: { start: 0, end: 3 } });
    expect(line.tokens.map((t) => [t.value, t.start])).toEqual([['1', 4], ['2', 6]]);
  });

  it.each([
    ['element card#main 0', { name: 'card', start: 8, end: 12 }],
    ['element #x 0', { name: '', start: 8, end: 8 }],
    ['element "Heading" 0', { name: 'Heading', start: 8, end: 17 }],
  ])('the type of %j', (raw, type) => {
    expect(classifyLine(raw, 1).type).toEqual(type);
  });

  it('unknown lines carry no tokens, and a CR belongs to the line break only before an LF', () => {
    const lines: ClassifiedLine[] = [];
    forEachLine('rows of "houses\r\nelement box\r\n\nend\r', (line) => lines.push(line));
    expect(lines.map((l) => [l.number, l.raw, l.kind])).toEqual([
      [1, 'rows of "houses', 'unknown'],
      [2, 'element box', 'element'],
      [3, '', 'blank'],
      [4, 'end\r', 'end'],
    ]);
    expect(lines[0]!.tokens).toEqual([]);
  });
});
