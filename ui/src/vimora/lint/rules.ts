// The checks, one per mistake people (and text generators) make most often in
// wireframe lines. Each message says how to correct the line; a fix, where one
// is safe, is the whole corrected line.
import { ELEMENT_TYPES } from '../catalogue';
import { inventedType } from './invented';
import type { ClassifiedLine, LintToken } from './lines';

export type RuleId =
  | 'wrong-arity'
  | 'missing-coord'
  | 'missing-label'
  | 'invented-type'
  | 'unknown-type'
  | 'bad-coord'
  | 'align-vs-textAlign'
  | 'unclosed-block'
  | 'unterminated-string';

export type Severity = 'error' | 'warning';

export interface LintFix {
  line: number;
  /** The whole replacement text of that line. */
  newLine: string;
  label: string;
}

export interface LintIssue {
  rule: RuleId;
  severity: Severity;
  line: number;
  /** 1-based position in the raw line. */
  column: number;
  endColumn: number;
  message: string;
  fix?: LintFix;
}

const SEVERITY: Readonly<Record<RuleId, Severity>> = {
  'wrong-arity': 'error',
  'missing-coord': 'error',
  'missing-label': 'error',
  'invented-type': 'error',
  'unknown-type': 'warning',
  'bad-coord': 'error',
  'align-vs-textAlign': 'warning',
  'unclosed-block': 'error',
  'unterminated-string': 'warning',
};

/** What the checks of one text share. */
export interface LintContext {
  /** Names on `component` lines anywhere in the text. */
  components: ReadonlySet<string>;
  /** Suggestions already worked out for unknown types. */
  suggestions: Map<string, string | undefined>;
}

function issue(line: ClassifiedLine, rule: RuleId, start: number, end: number, message: string, fix?: Omit<LintFix, 'line'>): LintIssue {
  const at = line.indent.length + 1;
  const found: LintIssue = { rule, severity: SEVERITY[rule], line: line.number, column: at + start, endColumn: at + end, message };
  if (fix) found.fix = { line: line.number, ...fix };
  return found;
}

/** The raw line with `[start, end)` of its trimmed text replaced. */
const replaced = (line: ClassifiedLine, start: number, end: number, insert: string) =>
  line.raw.slice(0, line.indent.length + start) + insert + line.raw.slice(line.indent.length + end);

/** Tokens before the first unquoted `key=value`. */
function positionalCount(tokens: readonly LintToken[]): number {
  const at = tokens.findIndex((t) => !t.quoted && t.value.includes('='));
  return at < 0 ? tokens.length : at;
}

function arity(line: ClassifiedLine, out: LintIssue[]): void {
  const { tokens } = line;
  const n = positionalCount(tokens);
  if (n < 5) {
    const at = tokens[Math.max(n, 1) - 1] ?? line.keyword!;
    out.push(
      issue(
        line,
        'wrong-arity',
        at.start,
        at.end,
        `element line has only ${n} positional slot${n === 1 ? '' : 's'} — Vimora needs 6 (TYPE X Y W H "Label"). ` +
          'Add the missing positional args before any `key=value` attrs.',
      ),
    );
  } else if (n === 5) {
    const fifth = tokens[4]!;
    if (fifth.quoted) {
      out.push(
        issue(
          line,
          'missing-coord',
          fifth.start,
          fifth.end,
          'element line has 5 slots ending in a quoted label, but Vimora requires 6 (TYPE X Y W H "Label"). ' +
            'One of X/Y/W/H is missing — count the numbers between TYPE and the label and add the dropped coord.',
        ),
      );
    } else {
      // Behind a quote left open the inserted label would only extend the string.
      const fix = fifth.closed ? { newLine: replaced(line, fifth.end, fifth.end, ' ""'), label: 'insert `""` after H' } : undefined;
      out.push(
        issue(
          line,
          'missing-label',
          fifth.end,
          fifth.end,
          'element line is missing the required label slot — every element needs `element TYPE X Y W H "Label"` before any attrs. ' +
            'Use `""` for chrome elements that show no text.',
          fix,
        ),
      );
    }
  }
}

/** Edit distance, or `limit + 1` as soon as it is sure to exceed `limit`. */
function distance(a: string, b: string, limit: number): number {
  if (Math.abs(a.length - b.length) > limit) return limit + 1;
  let previous = Array.from({ length: b.length + 1 }, (_, j) => j);
  for (let i = 1; i <= a.length; i++) {
    const current = [i];
    for (let j = 1; j <= b.length; j++) {
      current[j] = Math.min(previous[j]! + 1, current[j - 1]! + 1, previous[j - 1]! + (a[i - 1] === b[j - 1] ? 0 : 1));
    }
    previous = current;
  }
  return previous[b.length]!;
}

/** The nearest catalogue type, first in catalogue order on a tie, when it is near enough. */
function suggestion(name: string): string | undefined {
  const wanted = name.toLowerCase();
  const limit = Math.max(1, Math.floor(name.length / 3) + 1);
  let best: string | undefined;
  let bestDistance = limit + 1;
  for (const type of ELEMENT_TYPES) {
    const d = distance(wanted, type, limit);
    if (d < bestDistance) [best, bestDistance] = [type, d];
  }
  return best;
}

/**
 * Invented and unknown types, for an `element` line whose type is not in the
 * catalogue; run once every component name of the text is known.
 */
export function typeIssues(line: ClassifiedLine, context: LintContext, out: LintIssue[]): void {
  const type = line.type;
  if (!type || context.components.has(type.name)) return;
  const { name, start, end } = type;
  const meant = inventedType(name);
  if (meant !== undefined) {
    const written = line.text.slice(start, end) === name;
    const fix = written ? { newLine: replaced(line, start, end, meant), label: `replace \`${name}\` → \`${meant}\`` } : undefined;
    const message = `"${name}" is not a real Vimora element type — use \`${meant}\` instead. (See references/elements.md for the full catalog of 83 types.)`;
    out.push(issue(line, 'invented-type', start, end, message, fix));
    return;
  }
  if (!context.suggestions.has(name)) context.suggestions.set(name, suggestion(name));
  const near = context.suggestions.get(name);
  const message =
    `"${name}" is not a built-in element type. ` +
    (near === undefined ? '' : `Did you mean \`${near}\`? `) +
    'If this is a composite component you defined in this doc, ignore — otherwise check references/elements.md.';
  out.push(issue(line, 'unknown-type', start, end, message));
}

function coords(line: ClassifiedLine, out: LintIssue[]): void {
  const first = line.kind === 'element' ? 1 : 0;
  const slots = line.tokens.slice(first, Math.min(positionalCount(line.tokens), first + 4));
  const bad: { token: LintToken; fixed: string }[] = [];
  for (const token of slots) {
    if (token.quoted) continue;
    const x = Number(token.value);
    if (Number.isFinite(x) && !(Number.isInteger(x) && x >= 0)) bad.push({ token, fixed: String(Math.max(0, Math.round(x))) });
  }
  if (bad.length === 0) return;
  // Right to left, so the offsets of the tokens still to replace hold.
  const at = line.indent.length;
  const newLine = bad.reduceRight((text, { token, fixed }) => text.slice(0, at + token.start) + fixed + text.slice(at + token.end), line.raw);
  bad.forEach(({ token }, i) => {
    const message = `coord must be a non-negative integer — got \`${token.raw}\`. Vimora's grammar rejects fractions and negatives in X/Y/W/H slots.`;
    out.push(issue(line, 'bad-coord', token.start, token.end, message, i === 0 ? { newLine, label: 'round + clamp coords' } : undefined));
  });
}

const TEXT_ALIGN = /^align=(left|center|right)$/;

function alignment(line: ClassifiedLine, out: LintIssue[]): void {
  for (const token of line.tokens) {
    const v = token.quoted ? undefined : TEXT_ALIGN.exec(token.value)?.[1];
    if (v === undefined) continue;
    const message =
      `\`align=${v}\` on an \`element\` line means flex cross-axis alignment (values: start|middle|end|stretch). ` +
      `For horizontal text alignment, use \`textAlign=${v}\` instead — that's the attribute the renderer consults.`;
    const fix = { newLine: replaced(line, token.start, token.end, `textAlign=${v}`), label: 'rename `align` → `textAlign`' };
    out.push(issue(line, 'align-vs-textAlign', token.start, token.end, message, fix));
  }
}

// A backslash left last would escape an appended quote: it gets a partner first.
const ODD_BACKSLASHES_AT_END = /(?:^|[^\\])(?:\\\\)*\\$/;

function strings(line: ClassifiedLine, out: LintIssue[]): void {
  const last = line.tokens[line.tokens.length - 1];
  if (!last || last.closed) return;
  const closing = ODD_BACKSLASHES_AT_END.test(line.raw) ? '\\"' : '"';
  const message =
    'string literal opened with `"` but never closed before end of line. The parser silently accepts this and reads to the end of the line, ' +
    'but it almost always means a typo — close the string with `"`.';
  const fix = { newLine: line.raw + closing, label: 'append closing `"`' };
  out.push(issue(line, 'unterminated-string', last.unclosedAt!, line.text.length, message, fix));
}

/** Every check that looks at one line alone (types wait for the text's component names). */
export function lineIssues(line: ClassifiedLine, out: LintIssue[]): void {
  switch (line.kind) {
    case 'element':
      arity(line, out);
      coords(line, out);
      alignment(line, out);
      break;
    case 'row':
    case 'col':
    case 'text':
      coords(line, out);
      break;
    case 'blank':
    case 'comment':
    case 'unknown':
      return;
  }
  strings(line, out);
}

export type BlockKind = 'row' | 'col' | 'component' | 'element-block';

/** What a line opens for an `end` to close; slot blocks are not tracked. */
export function opens(line: ClassifiedLine): BlockKind | undefined {
  if (line.kind === 'row' || line.kind === 'col' || line.kind === 'component') return line.kind;
  return line.kind === 'element' && line.text.endsWith(':') ? 'element-block' : undefined;
}

export function unclosedIssue(kind: BlockKind, line: ClassifiedLine): LintIssue {
  const { start, end } = line.keyword!;
  return issue(line, 'unclosed-block', start, end, `\`${kind}\` block opened on line ${line.number} is never closed. Add an \`end\` line.`);
}
