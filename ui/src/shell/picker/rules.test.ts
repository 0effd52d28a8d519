import { describe, expect, it } from 'vitest';
import type { CloudRepo } from '../../platform/types';
import { codeSegments, filterRepos, statusLine, type ProjectSummary } from './rules';

const CLEAN: ProjectSummary = { branch: 'main', ahead: 0, behind: 0, changes: 0, mergeInProgress: false };

/** The line as text: each item's text or count, then its tooltip. */
function describeLine(summary: Partial<ProjectSummary>) {
  const line = statusLine({ ...CLEAN, ...summary });
  if (line.kind !== 'loaded') throw new Error(`expected a loaded line, got ${line.kind}`);
  return line.items.map((item) => `${'count' in item ? item.count : item.text} | ${item.tooltip}`);
}

describe('status line', () => {
  it('shows nothing until loaded and a warning when unavailable', () => {
    expect(statusLine(undefined)).toEqual({ kind: 'pending' });
    expect(statusLine('unavailable')).toEqual({
      kind: 'unavailable',
      text: 'Not available — folder may have moved',
    });
  });

  it.each<[string, Partial<ProjectSummary>, string[]]>([
    ['nothing to do', {}, ['up to date | Up to date with the cloud']],
    [
      'one to pull and two uncommitted files',
      { behind: 1, changes: 2 },
      ['1 | 1 new commit on the cloud to pull', '2 | 2 unsaved files in this project'],
    ],
    [
      'everything at once, in display order',
      { mergeInProgress: true, behind: 3, ahead: 1, changes: 1 },
      [
        'merge in progress | Merge in progress — finish resolving conflicts',
        '3 | 3 new commits on the cloud to pull',
        '1 | 1 unpushed commit',
        '1 | 1 unsaved file in this project',
      ],
    ],
    [
      'a merge alone is not up to date',
      { mergeInProgress: true },
      ['merge in progress | Merge in progress — finish resolving conflicts'],
    ],
    ['two to push', { ahead: 2 }, ['2 | 2 unpushed commits']],
  ])('%s', (_, summary, expected) => {
    expect(describeLine(summary)).toEqual(expected);
  });

  it('keeps the branch name', () => {
    expect(statusLine({ ...CLEAN, branch: 'feature/x' })).toMatchObject({ branch: 'feature/x' });
  });
});

const repo = (name: string, ravo_repo_id: string): CloudRepo => ({
  ravo_repo_id,
  project_id: 'p1',
  name,
  folder: ravo_repo_id.split('/').pop() ?? '',
});
const REPOS = [repo('Handbook', 'acme/handbook'), repo('API Guide', 'acme/api-docs'), repo('Roadmap', 'beta/plans')];
const names = (list: CloudRepo[]) => list.map((r) => r.name);

describe('cloud filter', () => {
  it.each<[string, string[]]>([
    ['', ['Handbook', 'API Guide', 'Roadmap']],
    ['   ', ['Handbook', 'API Guide', 'Roadmap']],
    ['  HAND ', ['Handbook']],
    ['acme/', ['Handbook', 'API Guide']],
    ['docs', ['API Guide']],
    ['api guide', ['API Guide']],
    ['zzz', []],
  ])('%j', (filter, expected) => {
    expect(names(filterRepos(REPOS, filter))).toEqual(expected);
  });
});

describe('code in messages', () => {
  it.each([
    ['a `.project/` directory.', [[false, 'a '], [true, '.project/'], [false, ' directory.']]],
    ['unpaired ` stays', [[false, 'unpaired ` stays']]],
    ['`a` and `b`', [[true, 'a'], [false, ' and '], [true, 'b']]],
  ])('%j', (text, expected) => {
    expect(codeSegments(text).map((s) => [s.code, s.text])).toEqual(expected);
  });
});
