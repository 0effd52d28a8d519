import { expect, it } from 'vitest';
import { windowTitle } from './windowTitle';

const site = { display_name: 'site' };

it.each([
  [null, null, 'Tolvarine Docs'],
  [null, 'Intro', 'Tolvarine Docs'],
  [site, null, 'site'],
  [site, 'Intro', 'Intro — site'],
  [site, '• Intro', '• Intro — site'],
])('project %o, page %o → %s', (project, page, title) => {
  expect(windowTitle(project, page)).toBe(title);
});
