// "On this page": the level-2 and level-3 headings of a page's text, with the
// ids the read view gives the same headings.
import GithubSlugger from 'github-slugger';

export interface OutlineItem {
  level: 2 | 3;
  text: string;
  slug: string;
}

const FENCE = /^\s*```/;
const HEADING = /^\s*(#{1,6})\s+(.*?)(?:\s+#+)?\s*$/;

/** Inline Markdown reduced to the text it shows. */
export function headingText(raw: string): string {
  return raw
    .replace(/!?\[([^\]]*)\]\([^)]*\)/g, '$1')
    .replace(/`([^`]*)`/g, '$1')
    .replace(/\*\*(.+?)\*\*/g, '$1')
    .replace(/\*(.+?)\*/g, '$1')
    .replace(/_(.+?)_/g, '$1')
    .trim();
}

export interface PageHeading {
  level: number;
  text: string;
  slug: string;
}

/**
 * Every heading of the text, skipping those inside code fences. Every level
 * goes through the slugger, as the read view counts them, so "# Intro" then
 * "## Intro" gives the second the id the page really has ("intro-1").
 */
export function pageHeadings(text: string): PageHeading[] {
  const slugger = new GithubSlugger();
  const items: PageHeading[] = [];
  let fenced = false;
  for (const line of text.split(/\r?\n/)) {
    if (FENCE.test(line)) {
      fenced = !fenced;
      continue;
    }
    if (fenced) continue;
    const m = HEADING.exec(line);
    if (!m) continue;
    const shown = headingText(m[2]!);
    if (shown) items.push({ level: m[1]!.length, text: shown, slug: slugger.slug(shown) });
  }
  return items;
}

export const extractOutline = (text: string): OutlineItem[] =>
  pageHeadings(text).filter((h): h is OutlineItem => h.level === 2 || h.level === 3);
