// The right-hand rail while a wireframe is being edited: the inspector,
// palette and components panel of the active editor, docked in tabs.
import { useState } from 'react';
import { ArrowLeft } from 'lucide-react';
import { buttonClass } from '../../ui/Button';
import { useTheme } from '../../ui/theme';

const TABS = [
  { key: 'inspector', label: 'Inspector' },
  { key: 'palette', label: 'Palette' },
  { key: 'components', label: 'Components' },
] as const;

type Tab = (typeof TABS)[number]['key'];

export function WireframeRail({ editorId, onClose }: { editorId: string; onClose: () => void }) {
  const [tab, setTab] = useState<Tab>('inspector');
  const theme = useTheme().resolved;
  const panelId = (key: Tab) => `vimora-rail-${key}-${editorId}`;
  const tabId = (key: Tab) => `${panelId(key)}-tab`;
  const move = (from: Tab, step: number) => {
    const next = TABS[(TABS.findIndex((t) => t.key === from) + step + TABS.length) % TABS.length]!.key;
    setTab(next);
    document.getElementById(tabId(next))?.focus();
  };

  return (
    <div className="flex h-full flex-col">
      <div className="flex items-center gap-2 border-b border-zinc-200 px-2 py-1.5 dark:border-zinc-800">
        <button type="button" className={buttonClass('ghost', 'sm')} title="Back to document properties" onClick={onClose}>
          <ArrowLeft className="h-4 w-4" aria-hidden="true" /> Doc
        </button>
        <span className="text-xs text-zinc-600 dark:text-zinc-400">Vimora</span>
      </div>
      <div role="tablist" aria-label="Wireframe panels" className="flex border-b border-zinc-200 dark:border-zinc-800">
        {TABS.map(({ key, label }) => (
          <button
            key={key}
            id={tabId(key)}
            type="button"
            role="tab"
            aria-selected={tab === key}
            aria-controls={panelId(key)}
            tabIndex={tab === key ? 0 : -1}
            onClick={() => setTab(key)}
            onKeyDown={(e) => {
              if (e.key === 'ArrowRight' || e.key === 'ArrowLeft') {
                e.preventDefault();
                move(key, e.key === 'ArrowRight' ? 1 : -1);
              }
            }}
            className={`focus-ring flex-1 px-2 py-1.5 text-xs font-medium ${
              tab === key
                ? 'border-b-2 border-sky-600 text-zinc-900 dark:border-sky-400 dark:text-zinc-50'
                : 'text-zinc-700 hover:text-zinc-900 dark:text-zinc-300 dark:hover:text-zinc-50'
            }`}
          >
            {label}
          </button>
        ))}
      </div>
      {TABS.map(({ key }) => (
        <div
          key={key}
          id={panelId(key)}
          role="tabpanel"
          aria-labelledby={tabId(key)}
          hidden={tab !== key}
          className="min-h-0 flex-1 overflow-hidden"
        >
          {key === 'inspector' && <vimora-inspector for={editorId} dock="" mount={panelId(key)} theme={theme} />}
          {key === 'palette' && <vimora-palette for={editorId} dock="" mount={panelId(key)} theme={theme} />}
          {key === 'components' && <vimora-components for={editorId} dock="" mount={panelId(key)} theme={theme} />}
        </div>
      ))}
    </div>
  );
}
