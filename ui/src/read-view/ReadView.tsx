import { useMemo } from 'react';
import { ChevronLeft, ChevronRight } from 'lucide-react';
import { DraftPill } from '../ui/DraftPill';
import { PageIcon } from '../ui/PageIcon';
import { splitFrontMatter } from './frontMatter';
import type { ImportsResolver } from './imports';
import { useImportsSource } from './useImportsSource';
import { docsFileUrl, resolveTreePath } from './links';
import { PageBody } from './PageBody';
import { PageContext } from './PageContext';
import './prose.css';

/** A neighbouring page, as the doc tree lists it. */
export interface PageLink {
  rel_path: string;
  title: string;
}

export interface ReadViewProps {
  /** Absolute path of the open project folder. */
  projectRoot: string;
  /** The page, relative to the docs root, "/"-separated. */
  docRelPath: string;
  /** The doc tree's title, shown when the front matter has none. */
  title: string;
  /** The full page text, front matter included: the draft when there is one. */
  body: string;
  isDraft: boolean;
  prev: PageLink | null;
  next: PageLink | null;
  /**
   * Opens another page. With `fragment`, the element with that id is to be
   * scrolled to once the page shows, instead of restoring its scroll offset.
   */
  onNavigate: (relPath: string, fragment?: string) => void;
  /** The project's wireframe imports resolver, created once per project. */
  vimoraResolver: ImportsResolver;
}

/** Smoothly brings the element with `id` to the top of its scroll container; false when there is none. */
export function scrollToAnchor(id: string): boolean {
  const target = document.getElementById(id);
  if (!target) return false;
  target.scrollIntoView({ behavior: 'smooth', block: 'start' });
  keepAtTop(target);
  return true;
}

/** How long a heading scrolled to is held in place while the page above it still grows. */
export const ANCHOR_HOLD_MS = 3000;

/**
 * Diagrams and highlighted code above a heading draw after it was scrolled to and push
 * it down; this engine has no scroll anchoring, so the heading is put back at the top
 * whenever the page's size changes, until the user scrolls or the hold ends.
 */
function keepAtTop(target: HTMLElement) {
  const content = target.closest('article');
  if (!content) return;
  // The first report is the size at the start: only later ones mean the page grew.
  let started = false;
  const observer = new ResizeObserver(() => {
    if (started) target.scrollIntoView({ block: 'start' });
    started = true;
  });
  const release = () => {
    observer.disconnect();
    clearTimeout(timer);
    for (const type of RELEASING) window.removeEventListener(type, release, true);
  };
  const timer = setTimeout(release, ANCHOR_HOLD_MS);
  for (const type of RELEASING) window.addEventListener(type, release, { capture: true, passive: true });
  observer.observe(content);
}

const RELEASING = ['wheel', 'touchstart', 'keydown', 'pointerdown'] as const;

/** A page typeset for reading: banner, icon, title, body and links to its neighbours. */
export function ReadView({
  projectRoot,
  docRelPath,
  title,
  body,
  isDraft,
  prev,
  next,
  onNavigate,
  vimoraResolver,
}: ReadViewProps) {
  const page = useMemo(() => splitFrontMatter(body), [body]);
  const { importsSource, importsResolved } = useImportsSource(vimoraResolver, docRelPath, body);
  const context = useMemo(
    () => ({ projectRoot, docRelPath, body: page.body, importsSource, importsResolved, onNavigate }),
    [projectRoot, docRelPath, page.body, importsSource, importsResolved, onNavigate],
  );
  const { banner, bannerPosition, icon } = page.fields;
  const heading = page.fields.title || title;

  return (
    <article>
      {banner && (
        <img
          className="h-64 w-full object-cover"
          src={docsFileUrl(projectRoot, resolveTreePath('', banner))}
          alt={heading}
          style={{ objectPosition: bannerPosition || '50% 50%' }}
        />
      )}
      <div className={`mx-auto max-w-[48rem] px-8 pb-10 ${banner ? 'pt-8' : 'pt-10'}`}>
        <header className="mb-8 flex items-center gap-3">
          {icon && (
            <PageIcon name={icon} size={28} strokeWidth={1.75} className="shrink-0 text-zinc-500 dark:text-zinc-400" />
          )}
          <h1 className="text-3xl font-bold tracking-tight text-zinc-900 dark:text-zinc-50">{heading}</h1>
          {isDraft && <DraftPill className="px-2 py-0.5" />}
        </header>
        <PageContext.Provider value={context}>
          <div className="prose-doc">
            <PageBody body={page.body} />
          </div>
        </PageContext.Provider>
        {(prev || next) && (
          <nav aria-label="Doc navigation" className="mt-16 grid grid-cols-2 gap-4">
            <div>{prev && <NeighbourButton page={prev} side="prev" onNavigate={onNavigate} />}</div>
            <div className="text-right">
              {next && <NeighbourButton page={next} side="next" onNavigate={onNavigate} />}
            </div>
          </nav>
        )}
      </div>
    </article>
  );
}

function NeighbourButton({ page, side, onNavigate }: {
  page: PageLink;
  side: 'prev' | 'next';
  onNavigate: (relPath: string) => void;
}) {
  const Chevron = side === 'prev' ? ChevronLeft : ChevronRight;
  return (
    <button
      type="button"
      onClick={() => onNavigate(page.rel_path)}
      className={`focus-ring inline-flex w-full items-center gap-2 rounded-lg border border-zinc-200 px-4 py-3 hover:border-sky-400 hover:bg-sky-50/50 dark:border-zinc-800 dark:hover:border-sky-500 dark:hover:bg-sky-950/30 ${side === 'next' ? 'flex-row-reverse text-right' : 'text-left'}`}
    >
      <Chevron className="h-4 w-4 shrink-0 text-zinc-500" aria-hidden="true" />
      <span className="min-w-0">
        <span className="block text-xs text-zinc-500 dark:text-zinc-400">{side === 'prev' ? 'Previous' : 'Next'}</span>
        <span className="block truncate font-medium text-zinc-900 dark:text-zinc-100">{page.title}</span>
      </span>
    </button>
  );
}
