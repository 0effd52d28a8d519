import { createElement, useId, useMemo, useRef, useState, type KeyboardEvent, type RefObject } from 'react';
import { X } from 'lucide-react';
import { useLazyModule } from '../../ui/lazyModule';
import { iconSet, PageIcon } from '../../ui/PageIcon';
import { Popover } from '../../ui/Popover';
import { iconCountText, searchIcons } from './iconSearch';

interface Props {
  /** The page's `icon`, "" for none. */
  value: string;
  onChange: (name: string) => void;
}

const COLUMNS = 8;

/** The page icon: a square showing it, and a searchable grid of the whole set to choose from. */
export function IconPicker({ value, onChange }: Props) {
  const square = useRef<HTMLButtonElement>(null);
  const [open, setOpen] = useState(false);

  return (
    <div className="relative w-fit">
      <button
        ref={square}
        type="button"
        aria-label="Pick page icon"
        title={value ? `Icon: ${value}` : 'Pick an icon'}
        aria-haspopup="dialog"
        aria-expanded={open}
        onClick={() => setOpen((o) => !o)}
        className="focus-ring flex h-12 w-12 items-center justify-center rounded-lg border border-zinc-300 bg-white text-zinc-700 hover:border-sky-500 dark:border-zinc-700 dark:bg-zinc-900 dark:text-zinc-200 dark:hover:border-sky-400"
      >
        {value ? (
          <PageIcon name={value} className="h-6 w-6" />
        ) : (
          <span aria-hidden="true" className="text-xs text-zinc-600 dark:text-zinc-400">none</span>
        )}
      </button>
      {value && (
        <button
          type="button"
          aria-label="Clear icon"
          title="Clear icon"
          onClick={() => onChange('')}
          className="focus-ring absolute -top-1.5 -right-1.5 flex h-5 w-5 items-center justify-center rounded-full border border-zinc-300 bg-white text-zinc-600 hover:text-rose-700 dark:border-zinc-600 dark:bg-zinc-800 dark:text-zinc-300 dark:hover:text-rose-400"
        >
          <X className="h-3 w-3" aria-hidden="true" />
        </button>
      )}
      {open && (
        <IconPopover
          anchor={square}
          current={value}
          onPick={(name) => {
            setOpen(false);
            onChange(name);
          }}
          onClose={() => setOpen(false)}
        />
      )}
    </div>
  );
}

function IconPopover({
  anchor,
  current,
  onPick,
  onClose,
}: {
  anchor: RefObject<HTMLButtonElement | null>;
  current: string;
  onPick: (name: string) => void;
  onClose: () => void;
}) {
  const id = useId();
  const set = useLazyModule(iconSet, true);
  const [query, setQuery] = useState('');
  const grid = useRef<HTMLDivElement>(null);
  const shown = useMemo(() => (set ? searchIcons(set.iconCatalogue(), query) : []), [set, query]);

  // Arrows move through the grid by cell and by row; Down from the search field enters it.
  const move = (e: KeyboardEvent) => {
    const cells = [...(grid.current?.querySelectorAll<HTMLElement>('button') ?? [])];
    const at = cells.indexOf(document.activeElement as HTMLElement);
    const step = { ArrowRight: 1, ArrowLeft: -1, ArrowDown: COLUMNS, ArrowUp: -COLUMNS }[e.key];
    if (step === undefined || cells.length === 0) return;
    const next = at < 0 ? (e.key === 'ArrowDown' ? 0 : -1) : at + step;
    if (next < 0 || next >= cells.length) return;
    e.preventDefault();
    cells[next]!.focus();
  };

  return (
    <Popover label="Page icon" anchor={anchor} onClose={onClose} className="flex w-[320px] flex-col gap-2 p-3">
      <div onKeyDown={move} className="flex flex-col gap-2">
        <input
          type="search"
          data-autofocus
          aria-label="Search icons…"
          placeholder="Search icons…"
          aria-describedby={`${id}-count`}
          value={query}
          onChange={(e) => setQuery(e.target.value)}
          className="focus-ring w-full rounded-md border border-zinc-300 bg-white px-2 py-1 text-sm dark:border-zinc-700 dark:bg-zinc-950"
        />
        {!set ? (
          <p role="status" className="py-4 text-center text-sm text-zinc-600 dark:text-zinc-400">
            Loading icons…
          </p>
        ) : shown.length === 0 ? (
          <p className="py-4 text-center text-sm text-zinc-600 dark:text-zinc-400">No icons match &quot;{query}&quot;.</p>
        ) : (
          <div ref={grid} className="grid max-h-64 grid-cols-8 gap-1 overflow-y-auto p-0.5">
            {shown.map((name) => {
              const icon = set.findIcon(name);
              return (
                <button
                  key={name}
                  type="button"
                  title={name}
                  aria-label={name}
                  aria-pressed={name === current}
                  onClick={() => onPick(name)}
                  className={`focus-ring flex aspect-square items-center justify-center rounded-md hover:bg-zinc-100 dark:hover:bg-zinc-800 ${
                    name === current ? 'bg-sky-100 text-sky-800 dark:bg-sky-900/60 dark:text-sky-200' : ''
                  }`}
                >
                  {icon && createElement(icon, { className: 'h-4 w-4', 'aria-hidden': true })}
                </button>
              );
            })}
          </div>
        )}
      </div>
      {set && (
        <p id={`${id}-count`} aria-live="polite" className="text-xs text-zinc-600 dark:text-zinc-400">
          {iconCountText(shown.length)}
        </p>
      )}
    </Popover>
  );
}
