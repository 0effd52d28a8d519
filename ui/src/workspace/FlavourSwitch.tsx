import { CodeXml, Type, type LucideIcon } from 'lucide-react';
import type { Flavour } from './prefs';

const TABS: { flavour: Flavour; label: string; icon: LucideIcon }[] = [
  { flavour: 'rich', label: 'Rich Text', icon: Type },
  { flavour: 'markdown', label: 'Markdown', icon: CodeXml },
];

/** The two-tab pill that picks the editor of edit mode. Arrow keys move between the tabs. */
export function FlavourSwitch({ flavour, onFlavour }: { flavour: Flavour; onFlavour: (f: Flavour) => void }) {
  return (
    <div
      role="tablist"
      aria-label="Editor flavor"
      className="inline-flex shrink-0 rounded-full border border-zinc-200 bg-zinc-100 p-0.5 dark:border-zinc-700 dark:bg-zinc-800"
      onKeyDown={(e) => {
        if (e.key !== 'ArrowLeft' && e.key !== 'ArrowRight') return;
        e.preventDefault();
        const next = TABS.find((t) => t.flavour !== flavour)!;
        onFlavour(next.flavour);
        e.currentTarget.querySelector<HTMLElement>(`[data-flavour="${next.flavour}"]`)?.focus();
      }}
    >
      {TABS.map(({ flavour: f, label, icon: Icon }) => (
        <button
          key={f}
          type="button"
          role="tab"
          data-flavour={f}
          aria-selected={flavour === f}
          tabIndex={flavour === f ? 0 : -1}
          onClick={() => onFlavour(f)}
          className={`focus-ring inline-flex items-center gap-1 rounded-full px-3 py-0.5 text-xs font-medium ${
            flavour === f
              ? 'bg-white text-zinc-900 shadow-sm dark:bg-zinc-950 dark:text-zinc-100'
              : 'text-zinc-700 hover:text-zinc-900 dark:text-zinc-300 dark:hover:text-zinc-100'
          }`}
        >
          <Icon className="h-3.5 w-3.5" aria-hidden="true" />
          {label}
        </button>
      ))}
    </div>
  );
}
