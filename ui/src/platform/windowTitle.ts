import { APP_TITLE } from './settings';

/** "{page} — {project}", the project alone without a page, the app name without a project. */
export function windowTitle(
  project: { display_name: string } | null,
  pageTitle: string | null,
): string {
  if (!project) return APP_TITLE;
  return pageTitle ? `${pageTitle} — ${project.display_name}` : project.display_name;
}
