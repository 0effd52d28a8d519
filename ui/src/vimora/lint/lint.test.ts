import { describe, expect, it } from 'vitest';
import { lintVimora, type LintIssue, type RuleId } from '.';

const issuesOf = (rule: RuleId, text: string) => lintVimora(text).filter((i) => i.rule === rule);

/** The text with the fix's line replaced. */
function applied(text: string, { fix }: LintIssue): string {
  const lines = text.split('\n');
  lines[fix!.line - 1] = fix!.newLine;
  return lines.join('\n');
}

const ARITY_TAIL = ' — Vimora needs 6 (TYPE X Y W H "Label"). Add the missing positional args before any `key=value` attrs.';

describe('wrong-arity', () => {
  it.each([
    ['element button 10 10', '3 positional slots', 19, 21],
    ['element button', '1 positional slot', 9, 15],
    ['element', '0 positional slots', 1, 8],
    ['  element id=x', '0 positional slots', 11, 15],
    ['element a b "c d" x=1 y=2', '3 positional slots', 13, 18],
    ['element a b c d', '4 positional slots', 15, 16],
  ])('%j has only %s, marked at column %i', (line, slots, column, endColumn) => {
    expect(issuesOf('wrong-arity', line)).toEqual([
      { rule: 'wrong-arity', severity: 'error', line: 1, column, endColumn, message: `element line has only ${slots}${ARITY_TAIL}` },
    ]);
  });

  it.each([['element button 10 10 120 36 "Save"'], ['element card 0 0 10 10 :'], ['element card#a 0 0 10 10 "" "note" x=1 :']])(
    '%j has all its slots',
    (line) => {
      const arity: RuleId[] = ['wrong-arity', 'missing-coord', 'missing-label'];
      expect(lintVimora(line).filter((i) => arity.includes(i.rule))).toEqual([]);
    },
  );
});

describe('five slots', () => {
  it('a quoted fifth slot means a dropped coordinate', () => {
    expect(issuesOf('missing-coord', 'element button 10 10 120 "Save"')).toEqual([
      {
        rule: 'missing-coord',
        severity: 'error',
        line: 1,
        column: 26,
        endColumn: 32,
        message:
          'element line has 5 slots ending in a quoted label, but Vimora requires 6 (TYPE X Y W H "Label"). ' +
          'One of X/Y/W/H is missing — count the numbers between TYPE and the label and add the dropped coord.',
      },
    ]);
  });

  it.each([
    ['element button 10 10 120 36 id=x', 28, 'element button 10 10 120 36 "" id=x'],
    ['  element button 1 2 3 4', 25, '  element button 1 2 3 4 ""'],
  ])('an unquoted fifth slot means a missing label: %j', (line, column, newLine) => {
    const [found] = issuesOf('missing-label', line);
    expect(found).toMatchObject({
      severity: 'error',
      column,
      endColumn: column,
      message:
        'element line is missing the required label slot — every element needs `element TYPE X Y W H "Label"` before any attrs. ' +
        'Use `""` for chrome elements that show no text.',
      fix: { line: 1, newLine, label: 'insert `""` after H' },
    });
    expect(lintVimora(newLine)).toEqual([]);
  });

  it('offers no label behind a quote left open', () => {
    expect(issuesOf('missing-label', 'element box 1 2 3 x"y')[0]?.fix).toBeUndefined();
  });
});

describe('element types', () => {
  it.each([
    ['element Heading 0 0 200 30 "Title"', 'Heading', 'heading', 9, 16, 'element heading 0 0 200 30 "Title"'],
    ['element stack 0 0 100 100 ""', 'stack', 'col', 9, 14, 'element col 0 0 100 100 ""'],
    ['element FRAME#f 0 0 1 1 ""', 'FRAME', 'box', 9, 14, 'element box#f 0 0 1 1 ""'],
    ['  element NavBar 0 0 1 1 ""', 'NavBar', 'navbar', 11, 17, '  element navbar 0 0 1 1 ""'],
  ])('%j uses an invented type', (line, type, meant, column, endColumn, newLine) => {
    expect(issuesOf('invented-type', line)).toEqual([
      {
        rule: 'invented-type',
        severity: 'error',
        line: 1,
        column,
        endColumn,
        message: `"${type}" is not a real Vimora element type — use \`${meant}\` instead. (See references/elements.md for the full catalog of 83 types.)`,
        fix: { line: 1, newLine, label: `replace \`${type}\` → \`${meant}\`` },
      },
    ]);
    expect(issuesOf('invented-type', newLine)).toEqual([]);
  });

  it('a quoted invented type is named but not rewritten', () => {
    const [found] = issuesOf('invented-type', 'element "Card" 0 0 1 1 ""');
    expect(found).toMatchObject({ column: 9, endColumn: 15 });
    expect(found).not.toHaveProperty('fix');
  });

  it('the stack fix gives a col element, which the linter then only warns about', () => {
    expect(lintVimora('element col 0 0 100 100 ""').map((i) => [i.rule, i.severity])).toEqual([['unknown-type', 'warning']]);
  });

  const UNKNOWN_TAIL = 'If this is a composite component you defined in this doc, ignore — otherwise check references/elements.md.';
  it.each([
    ['buton', 'button'],
    ['BUTON', 'button'],
    ['tabls', 'table'], // table and tabs are both one edit away: catalogue order decides
    ['buttonnnn', 'button'], // 3 edits for a 9-letter name: within floor(9 / 3) + 1
    ['buttonxxxxx', undefined], // 5 edits for 11 letters: too far
    ['Zebra', undefined],
  ])('the unknown type %j suggests %j', (type, near) => {
    const suggestion = near === undefined ? '' : `Did you mean \`${near}\`? `;
    expect(issuesOf('unknown-type', `element ${type} 0 0 100 30 "x"`)).toEqual([
      {
        rule: 'unknown-type',
        severity: 'warning',
        line: 1,
        column: 9,
        endColumn: 9 + type.length,
        message: `"${type}" is not a built-in element type. ${suggestion}${UNKNOWN_TAIL}`,
      },
    ]);
  });

  it.each([
    ['defined below its use', 'element MyCard 0 0 100 30 ""\ncomponent MyCard\nelement box 0 0 1 1 ""\nend'],
    ['defined with parameters', 'component Card(title) w=100\nend\nelement Card 0 0 1 1 "" title=x'],
  ])('a component %s is neither invented nor unknown', (_, text) => {
    expect(lintVimora(text)).toEqual([]);
  });
});

describe('bad-coord', () => {
  const message = (token: string) =>
    `coord must be a non-negative integer — got \`${token}\`. Vimora's grammar rejects fractions and negatives in X/Y/W/H slots.`;

  it('marks each bad coordinate and fixes all of them from the first', () => {
    expect(issuesOf('bad-coord', 'row -5 10.6 auto 40')).toEqual([
      { rule: 'bad-coord', severity: 'error', line: 1, column: 5, endColumn: 7, message: message('-5'), fix: { line: 1, newLine: 'row 0 11 auto 40', label: 'round + clamp coords' } },
      { rule: 'bad-coord', severity: 'error', line: 1, column: 8, endColumn: 12, message: message('10.6') },
    ]);
  });

  it.each([
    ['element box 1.5 0 10 10 ""', 'element box 2 0 10 10 ""'],
    ['  col 0 -0.4 auto auto', '  col 0 0 auto auto'],
    ['text -3 4 "Hi"', 'text 0 4 "Hi"'],
    ['text 1 "hi" -4.5', 'text 1 "hi" 0'], // the quoted slot still counts as one of the four
    ['element card 0 0 -20 10.5 "" :', 'element card 0 0 0 11 "" :'],
  ])('%j is fixed to %j', (line, newLine) => {
    const found = issuesOf('bad-coord', line);
    expect(found[0]?.fix?.newLine).toBe(newLine);
    expect(found.slice(1).every((i) => i.fix === undefined)).toBe(true);
  });

  it.each([
    ['row x y auto auto'],
    ['row 0 0 1e3 0x10'],
    ['row 1 2 3 4 -5'],
    ['element -1 0 0 10 10 ""'],
    ['element box 0 0 10 10 "-5"'],
    ['element box 0 0 10 10 "" w=1.5'],
    ['row 0 0 10 10 gap=-2'],
    ['arrow -1 2'],
  ])('%j has no coordinate to complain about', (line) => {
    expect(issuesOf('bad-coord', line)).toEqual([]);
  });
});

describe('align-vs-textAlign', () => {
  it.each([
    ['element label 0 0 100 20 "x" align=center', 'center', 30, 'element label 0 0 100 20 "x" textAlign=center'],
    ['element label 0 0 100 20 "x" align="right" fontSize=4', 'right', 30, 'element label 0 0 100 20 "x" textAlign=right fontSize=4'],
  ])('%j', (line, v, column, newLine) => {
    expect(issuesOf('align-vs-textAlign', line)).toEqual([
      {
        rule: 'align-vs-textAlign',
        severity: 'warning',
        line: 1,
        column,
        endColumn: column + line.slice(column - 1).split(' ')[0]!.length,
        message:
          `\`align=${v}\` on an \`element\` line means flex cross-axis alignment (values: start|middle|end|stretch). ` +
          `For horizontal text alignment, use \`textAlign=${v}\` instead — that's the attribute the renderer consults.`,
        fix: { line: 1, newLine, label: 'rename `align` → `textAlign`' },
      },
    ]);
  });

  it.each([
    ['element label 0 0 100 20 "x" align=middle'],
    ['element label 0 0 100 20 "align=left"'],
    ['element label 0 0 100 20 "x" align=Center'],
    ['row 0 0 10 10 align=center'],
  ])('%j is left alone', (line) => {
    expect(issuesOf('align-vs-textAlign', line)).toEqual([]);
  });
});

describe('unclosed-block', () => {
  const message = (kind: string, line: number) => `\`${kind}\` block opened on line ${line} is never closed. Add an \`end\` line.`;

  it('names each opener left open, in the order opened, at its keyword', () => {
    const text = 'row 0 0 1 1\n  element card 0 0 1 1 "" :\n  col 0 0 1 1\n  end';
    expect(issuesOf('unclosed-block', text)).toEqual([
      { rule: 'unclosed-block', severity: 'error', line: 1, column: 1, endColumn: 4, message: message('row', 1) },
      { rule: 'unclosed-block', severity: 'error', line: 2, column: 3, endColumn: 10, message: message('element-block', 2) },
    ]);
  });

  it.each([
    ['component X', [message('component', 1)]],
    ['row#main 0 0 1 1\nrow 0 0 1 1\nend', []],
    ['row 0 0 1 1\nrow#main 0 0 1 1\nend', []], // the named row is not tracked: its end closes the other
    ['slot header\nend\nend', []],
    ['component C\n  element box 0 0 1 1 ""\n  slot\nend', []],
  ])('%j', (text, messages) => {
    expect(issuesOf('unclosed-block', text).map((i) => i.message)).toEqual(messages);
  });
});

describe('unterminated-string', () => {
  it.each([
    ['element label 0 0 100 20 "Hello', 26, 32, 'element label 0 0 100 20 "Hello"'],
    ['  row 0 0 1 1 x="a b', 17, 21, '  row 0 0 1 1 x="a b"'],
    ['text 0 0 "a\\', 10, 13, 'text 0 0 "a\\\\"'], // the backslash would escape a lone quote
    ['arrow a b "label  ', 11, 17, 'arrow a b "label  "'],
  ])('%j', (line, column, endColumn, newLine) => {
    expect(issuesOf('unterminated-string', line)).toEqual([
      {
        rule: 'unterminated-string',
        severity: 'warning',
        line: 1,
        column,
        endColumn,
        message:
          'string literal opened with `"` but never closed before end of line. The parser silently accepts this and reads to the end of the line, ' +
          'but it almost always means a typo — close the string with `"`.',
        fix: { line: 1, newLine, label: 'append closing `"`' },
      },
    ]);
    expect(issuesOf('unterminated-string', newLine)).toEqual([]);
  });

  it('prose is not a statement', () => {
    expect(lintVimora('He said "hi')).toEqual([]);
  });
});

describe('a whole text', () => {
  it('orders issues by line and then by rule id', () => {
    const text = 'row 0 0 1 1\nelement Heading 1.5 0 10 "x"\nelement box 0 0 1 1 "ok" align=left "x';
    expect(lintVimora(text).map((i) => `${i.line} ${i.rule}`)).toEqual([
      '1 unclosed-block',
      '2 bad-coord',
      '2 invented-type',
      '2 missing-coord',
      '3 align-vs-textAlign',
      '3 unterminated-string',
    ]);
  });

  it('reads prose that starts with a keyword as a statement', () => {
    const text = '# Notes\n\nAn element of style.\nelement of surprise\n';
    expect(lintVimora(text).map((i) => [i.line, i.rule, i.column])).toEqual([
      [4, 'unknown-type', 9],
      [4, 'wrong-arity', 12],
    ]);
  });

  it('a fix applied to its line gives the corrected text', () => {
    const text = 'element button 10 10 120 36 id=x\nrow -5 10.6 auto 40\nend';
    const fixed = lintVimora(text).filter((i) => i.fix).reduce(applied, text);
    expect(fixed).toBe('element button 10 10 120 36 "" id=x\nrow 0 11 auto 40\nend');
    expect(lintVimora(fixed)).toEqual([]);
  });
});
