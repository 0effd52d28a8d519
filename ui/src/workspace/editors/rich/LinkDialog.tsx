import { useId, useState } from 'react';
import type { Editor } from '@tiptap/core';
import { FileText, Globe } from 'lucide-react';
import { Button } from '../../../ui/Button';
import { Modal } from '../../../ui/Modal';
import type { DocEntry } from '../../../platform/types';
import { applyLink, linkStart, matchingPages, pageHref, removeLink } from './link';

interface Props {
  editor: Editor;
  docs: readonly DocEntry[];
  pageRelPath: string;
  onClose: () => void;
}

const FIELD =
  'focus-ring w-full rounded-md border border-zinc-300 bg-white px-2 py-1.5 text-sm placeholder:text-zinc-500 dark:border-zinc-600 dark:bg-zinc-950 dark:placeholder:text-zinc-400';

export function LinkDialog({ editor, docs, pageRelPath, onClose }: Props) {
  const [start] = useState(() => linkStart(editor));
  const [tab, setTab] = useState(start.tab);
  const [query, setQuery] = useState('');
  const [url, setUrl] = useState(start.tab === 'url' ? start.href : '');
  const [label, setLabel] = useState(start.label);
  const titleId = useId();
  const pages = matchingPages(docs, query);

  const insert = (href: string, text: string) => {
    applyLink(editor, href, text);
    onClose();
  };

  const tabButton = (id: 'page' | 'url', text: string, Icon: typeof FileText) => (
    <button
      type="button"
      role="tab"
      aria-selected={tab === id}
      onClick={() => setTab(id)}
      className={`focus-ring inline-flex items-center gap-1.5 rounded-md px-3 py-1 text-sm ${
        tab === id
          ? 'bg-zinc-900 text-white dark:bg-zinc-100 dark:text-zinc-900'
          : 'text-zinc-700 hover:bg-zinc-200/70 dark:text-zinc-300 dark:hover:bg-zinc-800'
      }`}
    >
      <Icon className="h-4 w-4" aria-hidden="true" />
      {text}
    </button>
  );

  return (
    <Modal labelledBy={titleId} onClose={onClose} panelClassName="max-w-md" focusKey={tab}>
      <div className="flex items-center justify-between gap-2 border-b border-zinc-200 px-4 py-3 dark:border-zinc-800">
        <h2 id={titleId} className="text-sm font-semibold">
          Link
        </h2>
        <div role="tablist" aria-label="Link to" className="flex gap-1">
          {tabButton('page', 'Page', FileText)}
          {tabButton('url', 'URL', Globe)}
        </div>
      </div>
      {tab === 'page' ? (
        <div className="flex min-h-0 flex-col gap-2 p-4">
          <input
            data-autofocus
            type="search"
            aria-label="Search docs"
            placeholder="Search docs…"
            value={query}
            onChange={(e) => setQuery(e.target.value)}
            className={FIELD}
          />
          {pages.length === 0 ? (
            <p className="py-4 text-center text-sm text-zinc-600 dark:text-zinc-400">No docs match "{query}".</p>
          ) : (
            <ul className="max-h-72 overflow-y-auto" aria-label="Pages">
              {pages.map((page) => (
                <li key={page.rel_path}>
                  <button
                    type="button"
                    onClick={() => insert(pageHref(pageRelPath, page), label.trim() || page.title)}
                    className="focus-ring flex w-full flex-col items-start rounded-md px-2 py-1.5 text-left hover:bg-zinc-100 dark:hover:bg-zinc-800"
                  >
                    <span className="text-sm">{page.title}</span>
                    <span className="font-mono text-xs text-zinc-600 dark:text-zinc-400">{page.rel_path}</span>
                  </button>
                </li>
              ))}
            </ul>
          )}
        </div>
      ) : (
        <form
          className="flex flex-col gap-3 p-4"
          onSubmit={(e) => {
            e.preventDefault();
            if (url.trim()) insert(url.trim(), label.trim());
          }}
        >
          <label className="flex flex-col gap-1 text-sm">
            URL
            <input
              data-autofocus
              type="url"
              placeholder="https://…"
              value={url}
              onChange={(e) => setUrl(e.target.value)}
              className={FIELD}
            />
          </label>
          <label className="flex flex-col gap-1 text-sm">
            Label (optional)
            <input
              type="text"
              placeholder="Falls back to selection / URL"
              value={label}
              onChange={(e) => setLabel(e.target.value)}
              className={FIELD}
            />
          </label>
          <div className="flex justify-end gap-2">
            {start.href && (
              <Button
                variant="ghost"
                onClick={() => {
                  removeLink(editor);
                  onClose();
                }}
              >
                Remove link
              </Button>
            )}
            <Button type="submit" variant="primary" disabled={!url.trim()}>
              Insert
            </Button>
          </div>
        </form>
      )}
    </Modal>
  );
}
