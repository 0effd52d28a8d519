import type { MouseEvent } from 'react';
import Markdown, { type Components } from 'react-markdown';
import { openExternal } from '../../platform/shell';

// Links leave for the user's browser; the updater window never navigates.
function openLink(e: MouseEvent<HTMLAnchorElement>) {
  e.preventDefault();
  const href = e.currentTarget.getAttribute('href');
  if (href && /^(https?:|mailto:)/i.test(href)) void openExternal(href).catch(() => {});
}

const components: Components = {
  // One level down: the updater's own title is the view's only top-level heading.
  h1: ({ node: _, ...p }) => <h2 className="mt-0 mb-2 text-lg font-semibold" {...p} />,
  h2: ({ node: _, ...p }) => (
    <h3 className="mt-3 mb-1 text-xs font-semibold uppercase tracking-wide text-zinc-600 dark:text-zinc-400" {...p} />
  ),
  h3: ({ node: _, ...p }) => <h4 className="mt-2 mb-1 text-sm font-semibold" {...p} />,
  p: ({ node: _, ...p }) => <p className="my-1.5" {...p} />,
  ul: ({ node: _, ...p }) => <ul className="my-1.5 list-disc space-y-0.5 pl-5" {...p} />,
  ol: ({ node: _, ...p }) => <ol className="my-1.5 list-decimal space-y-0.5 pl-5" {...p} />,
  a: ({ node: _, ...p }) => (
    <a className="focus-ring rounded-sm text-sky-700 underline underline-offset-2 dark:text-sky-300" onClick={openLink} {...p} />
  ),
  code: ({ node: _, ...p }) => (
    <code className="rounded bg-zinc-200/70 px-1 py-0.5 font-mono text-[0.85em] dark:bg-zinc-800" {...p} />
  ),
  pre: ({ node: _, ...p }) => (
    <pre className="my-2 whitespace-pre-wrap rounded bg-zinc-200/70 p-2 text-xs dark:bg-zinc-800 [&_code]:bg-transparent [&_code]:p-0" {...p} />
  ),
};

/** Release notes: CommonMark without raw HTML, in a small typographic style. */
export function ReleaseNotes({ markdown }: { markdown: string }) {
  if (!markdown.trim()) {
    return <p className="italic text-zinc-600 dark:text-zinc-400">No release notes provided.</p>;
  }
  return (
    <div className="release-notes text-sm leading-snug">
      <Markdown skipHtml components={components}>
        {markdown}
      </Markdown>
    </div>
  );
}
