import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { STATEMENT_KEYWORDS } from '../vocabulary';
import { lintVimora } from '.';

// Half-written wireframe lines: keywords, types right and wrong, coordinates of
// every sign and fraction, labels, attributes, stray quotes and backslashes.
const piece = fc.oneof(
  fc.constantFrom(
    'button', 'Heading', 'stack', 'FRAME#f', 'buton', 'Card', 'MyCard', 'box#main', ':', 'auto', 'align=center', 'align="left"',
    'align=middle', 'id=x', 'x="a b"', '#', '""', '"Save"', '"a\\"b"', '"open', 'a"b', '\\', '"x\\', 'w=1.5', '"Heading"',
  ),
  fc.integer({ min: -50, max: 400 }).map(String),
  fc.double({ min: -100, max: 100, noNaN: true }).map(String),
  fc.string({ maxLength: 6, unit: fc.constantFrom(...'ab1.-"\\=#: \t') }),
);
const statement = fc
  .tuple(fc.constantFrom('', '  ', '\t'), fc.constantFrom(...STATEMENT_KEYWORDS, 'component MyCard', ''), fc.array(piece, { maxLength: 9 }), fc.constantFrom('', ' ', '\t '))
  .map(([indent, keyword, pieces, trail]) => indent + [keyword, ...pieces].join(' ') + trail);
const wireframe = fc.array(statement, { minLength: 1, maxLength: 10 }).map((lines) => lines.join('\n'));

const replaceLine = (text: string, line: number, newLine: string) => {
  const lines = text.split('\n');
  lines[line - 1] = newLine;
  return lines.join('\n');
};

describe('the linter on any text', () => {
  it('never throws, and its issues point inside their lines, in order', () => {
    fc.assert(
      fc.property(fc.oneof(wireframe, fc.string({ unit: 'binary', maxLength: 200 })), (text) => {
        const lines = text.split(/\r?\n/);
        const issues = lintVimora(text);
        issues.forEach((issue, i) => {
          const raw = lines[issue.line - 1];
          expect(raw).toBeDefined();
          expect(issue.column).toBeGreaterThanOrEqual(1);
          expect(issue.endColumn).toBeGreaterThanOrEqual(issue.column);
          expect(issue.endColumn).toBeLessThanOrEqual(raw!.length + 1);
          if (issue.fix) expect(issue.fix.line).toBe(issue.line);
          const next = issues[i + 1];
          if (next) expect(issue.line < next.line || (issue.line === next.line && issue.rule <= next.rule)).toBe(true);
        });
      }),
      { numRuns: 500 },
    );
  });

  it('each fix gives a line its rule accepts where the fix was made', () => {
    fc.assert(
      fc.property(wireframe, (text) => {
        for (const issue of lintVimora(text)) {
          if (!issue.fix) continue;
          const sameRule = (t: string) => lintVimora(t).filter((i) => i.rule === issue.rule && i.line === issue.line);
          const after = sameRule(replaceLine(text, issue.fix.line, issue.fix.newLine));
          expect(after.length).toBeLessThan(sameRule(text).length);
          expect(after.some((i) => i.column === issue.column)).toBe(false);
        }
      }),
      { numRuns: 1000 },
    );
  });
});
