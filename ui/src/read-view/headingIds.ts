// Heading ids by GitHub's slug rule, counted over the whole page even when the
// page is parsed in parts: each part replays the headings of the parts before it.
import GithubSlugger from 'github-slugger';
import type { Element, Root, RootContent } from 'hast';
import { toString } from 'hast-util-to-string';

/** The heading texts of each part of the page, filled in as the parts are parsed (in order). */
export type PageHeadings = string[][];

function* headingsIn(nodes: (Root | RootContent)[]): Generator<Element> {
  for (const node of nodes) {
    if (node.type !== 'element' && node.type !== 'root') continue;
    if (node.type === 'element' && /^h[1-6]$/.test(node.tagName)) yield node;
    else yield* headingsIn(node.children);
  }
}

/** A rehype plugin: ids for the headings of part `index` that have none. */
export function rehypeHeadingIds({ index, headings }: { index: number; headings: PageHeadings }) {
  return (tree: Root) => {
    const slugger = new GithubSlugger();
    for (const texts of headings.slice(0, index)) for (const text of texts) slugger.slug(text);
    const mine: string[] = [];
    for (const heading of headingsIn([tree])) {
      if (heading.properties.id) continue;
      const text = toString(heading);
      mine.push(text);
      heading.properties.id = slugger.slug(text);
    }
    headings[index] = mine;
  };
}
