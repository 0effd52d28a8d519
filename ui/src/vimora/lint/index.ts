// The wireframe linter: a line-based checker beside the parser. It never
// builds a document, so it reports several problems at once, works on
// half-written text and never fails. One pass over the lines keeps only what
// it must: issues, open blocks, and the element lines whose type waits for
// the component names of the whole text.
import { isElementType } from '../catalogue';
import { forEachLine, type ClassifiedLine } from './lines';
import { lineIssues, opens, typeIssues, unclosedIssue, type BlockKind, type LintIssue } from './rules';

export type { LintFix, LintIssue, RuleId, Severity } from './rules';

const COMPONENT_NAME = /^component\s+([A-Za-z][A-Za-z0-9_-]*)/;

/** Every issue of the text, by line and then by rule id. */
export function lintVimora(text: string): LintIssue[] {
  const issues: LintIssue[] = [];
  const components = new Set<string>();
  const typed: ClassifiedLine[] = [];
  const open: { kind: BlockKind; line: ClassifiedLine }[] = [];
  forEachLine(text, (line) => {
    lineIssues(line, issues);
    if (line.type && !isElementType(line.type.name)) typed.push(line);
    const name = line.kind === 'component' ? COMPONENT_NAME.exec(line.text)?.[1] : undefined;
    if (name !== undefined) components.add(name);
    const kind = opens(line);
    if (kind) open.push({ kind, line });
    else if (line.kind === 'end') open.pop();
  });
  // A component used above its definition counts as defined.
  const context = { components, suggestions: new Map<string, string | undefined>() };
  for (const line of typed) typeIssues(line, context, issues);
  for (const { kind, line } of open) issues.push(unclosedIssue(kind, line));
  return issues.sort((a, b) => a.line - b.line || (a.rule < b.rule ? -1 : a.rule > b.rule ? 1 : 0));
}
