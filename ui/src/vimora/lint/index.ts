// The wireframe linter: a line-based checker beside the parser. It never
// builds a document, so it reports several problems at once, works on
// half-written text and never fails; it is linear in the text's length.
import { classifyText, type ClassifiedLine } from './lines';
import { lineIssues, unclosedBlocks, type LintContext, type LintIssue } from './rules';

export type { LintFix, LintIssue, RuleId, Severity } from './rules';

const COMPONENT_NAME = /^component\s+([A-Za-z][A-Za-z0-9_-]*)/;

/** Names defined on `component` lines anywhere in the text, so a use above its definition counts too. */
function localComponents(lines: readonly ClassifiedLine[]): Set<string> {
  const names = new Set<string>();
  for (const line of lines) {
    const name = line.kind === 'component' ? COMPONENT_NAME.exec(line.text)?.[1] : undefined;
    if (name !== undefined) names.add(name);
  }
  return names;
}

/** Every issue of the text, by line and then by rule id. */
export function lintVimora(text: string): LintIssue[] {
  const lines = classifyText(text);
  const context: LintContext = { components: localComponents(lines), suggestions: new Map() };
  const issues: LintIssue[] = [];
  for (const line of lines) lineIssues(line, context, issues);
  unclosedBlocks(lines, issues);
  return issues.sort((a, b) => a.line - b.line || (a.rule < b.rule ? -1 : a.rule > b.rule ? 1 : 0));
}
