import { useEffect, useState, type RefObject } from 'react';
import { List } from 'lucide-react';
import type { OutlineItem } from './outline';

interface Props {
  items: OutlineItem[];
  /** The middle area, whose scrolling moves the active heading. */
  scroller: RefObject<HTMLElement | null>;
}

/** "On this page": the page's headings; the one being read is marked as the page scrolls. Keyed by page. */
export function OutlinePanel({ items, scroller }: Props) {
  const [active, setActive] = useState<string | undefined>(items[0]?.slug);

  useEffect(() => {
    const root = scroller.current;
    if (!root || items.length === 0) return;
    const observer = new IntersectionObserver(
      (entries) => {
        const seen = entries.filter((e) => e.isIntersecting).sort((a, b) => a.boundingClientRect.top - b.boundingClientRect.top);
        if (seen[0]) setActive(seen[0].target.id);
      },
      { root, rootMargin: '0px 0px -70% 0px' },
    );
    // The read view draws the headings after this panel; observe them once they are there.
    const frame = requestAnimationFrame(() => {
      for (const item of items) {
        const el = document.getElementById(item.slug);
        if (el) observer.observe(el);
      }
    });
    return () => {
      cancelAnimationFrame(frame);
      observer.disconnect();
    };
  }, [items, scroller]);

  if (items.length === 0) return null;
  return (
    <nav aria-labelledby="outline-title" className="flex h-full min-h-0 flex-col">
      <h2 id="outline-title" className="flex h-9 shrink-0 items-center gap-1.5 px-3 text-xs font-semibold tracking-wide text-zinc-600 uppercase dark:text-zinc-400">
        <List className="h-3.5 w-3.5" aria-hidden="true" />
        On this page
      </h2>
      <ul className="min-h-0 flex-1 overflow-y-auto pb-4">
        {items.map((item) => (
          <li key={item.slug}>
            <button
              type="button"
              title={item.text}
              aria-current={item.slug === active ? 'location' : undefined}
              onClick={() => {
                document.getElementById(item.slug)?.scrollIntoView({ behavior: 'smooth', block: 'start' });
                setActive(item.slug);
              }}
              style={{ paddingLeft: `${0.5 + 0.9 * (item.level - 2)}rem` }}
              className={`focus-ring block w-full truncate rounded py-1 pr-2 text-left text-sm ${
                item.slug === active
                  ? 'font-medium text-sky-800 dark:text-sky-300'
                  : 'text-zinc-600 hover:text-zinc-900 dark:text-zinc-400 dark:hover:text-zinc-100'
              }`}
            >
              {item.text}
            </button>
          </li>
        ))}
      </ul>
    </nav>
  );
}
