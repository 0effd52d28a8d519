// A short text for screen readers, which cannot see a canvas: the page's
// name and what it holds, by type with a few labels each.
import type { VimoraPage } from '../model';
import { flatten } from './flatten';

const MAX_TYPES = 6;
const MAX_LABELS = 3;

/** `name` stands in for the page's own, as when a block's name selects its page. */
export function describePage(page: VimoraPage | undefined, name = page?.name): string {
  if (!page) return 'Wireframe';
  const byType = new Map<string, string[]>();
  for (const { el } of flatten(page)) {
    const labels = byType.get(el.type) ?? [];
    labels.push(el.label.trim());
    byType.set(el.type, labels);
  }
  if (byType.size === 0) return `Wireframe ${name}, empty`;
  const parts = [...byType].slice(0, MAX_TYPES).map(([type, labels]) => {
    const named = [...new Set(labels.filter((l) => l !== ''))].slice(0, MAX_LABELS);
    const count = labels.length === 1 ? type : `${labels.length} × ${type}`;
    return named.length > 0 ? `${count} (${named.join(', ')})` : count;
  });
  const rest = byType.size - MAX_TYPES;
  return `Wireframe ${name}: ${parts.join(', ')}${rest > 0 ? `, and ${rest} more kinds` : ''}`;
}
