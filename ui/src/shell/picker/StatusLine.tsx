import { ArrowDown, ArrowUp, Check, Circle, GitBranch, TriangleAlert } from 'lucide-react';
import { statusLine, type ProjectStatus, type StatusItem } from './rules';

const LINE = 'flex h-5 min-w-0 items-center gap-2 text-xs';
const ICON = 'h-3.5 w-3.5 shrink-0';

function Item({ item }: { item: StatusItem }) {
  switch (item.kind) {
    case 'merge':
      return (
        <span title={item.tooltip} className="font-medium text-rose-700 dark:text-rose-400">
          {item.text}
        </span>
      );
    case 'clean':
      return (
        <span title={item.tooltip} className="inline-flex items-center gap-0.5 text-emerald-700 dark:text-emerald-400">
          <Check className={ICON} aria-hidden="true" />
          {item.text}
        </span>
      );
    default: {
      const Icon = item.kind === 'behind' ? ArrowDown : item.kind === 'ahead' ? ArrowUp : Circle;
      const tone =
        item.kind === 'changes'
          ? 'text-amber-700 dark:text-amber-400'
          : 'text-sky-700 dark:text-sky-400';
      return (
        <span title={item.tooltip} className={`inline-flex items-center tabular-nums ${tone}`}>
          <Icon
            className={item.kind === 'changes' ? 'mr-1 h-2 w-2 fill-current' : ICON}
            aria-hidden="true"
          />
          <span className="sr-only">{item.tooltip}</span>
          <span aria-hidden="true">{item.count}</span>
        </span>
      );
    }
  }
}

/** One-line git summary of a recent project. */
export function StatusLine({ status }: { status: ProjectStatus | undefined }) {
  const line = statusLine(status);
  if (line.kind === 'pending') return <div className={LINE} aria-hidden="true" />;
  if (line.kind === 'unavailable') {
    return (
      <div title={line.text} className={`${LINE} text-amber-700 dark:text-amber-400`}>
        <TriangleAlert className={ICON} aria-hidden="true" />
        <span className="truncate">{line.text}</span>
      </div>
    );
  }
  return (
    <div className={`${LINE} text-zinc-500 dark:text-zinc-400`}>
      <span className="inline-flex min-w-0 items-center gap-1">
        <GitBranch className={ICON} aria-hidden="true" />
        <span className="truncate font-mono">{line.branch}</span>
      </span>
      {line.items.map((item) => (
        <Item key={item.kind} item={item} />
      ))}
    </div>
  );
}
