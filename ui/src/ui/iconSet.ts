// Every icon of the lucide set by name, aliases included. Its own chunk:
// only pages and views that name an icon load it.
import type { ComponentType } from 'react';
import * as lucide from 'lucide-react';
import type { LucideProps } from 'lucide-react';

const exported = lucide as unknown as Record<string, unknown>;

/** "book-open", "book_open", "Book Open" → "BookOpen". */
export const pascalCase = (name: string) =>
  name
    .split(/[-_\s]+/)
    .filter(Boolean)
    .map((part) => part[0]!.toUpperCase() + part.slice(1).toLowerCase())
    .join('');

// Each icon is also exported as "{Name}Icon", and icons are component objects:
// that keeps the library's other exports (its base component, helpers) out.
function icon(name: string): ComponentType<LucideProps> | undefined {
  const found = name ? exported[`${name}Icon`] : undefined;
  return typeof found === 'object' && found !== null ? (found as ComponentType<LucideProps>) : undefined;
}

/** The icon a name stands for, tried as written and then in PascalCase. */
export const findIcon = (name: string) => icon(name) ?? icon(pascalCase(name));

let catalogue: readonly string[] | undefined;

/**
 * The names a page may pick, sorted for people: each plain icon name (aliases
 * of renamed icons included), without the "{Name}Icon" and "Lucide{Name}" copies.
 */
export function iconCatalogue(): readonly string[] {
  catalogue ??= Object.keys(exported)
    .filter((name) => /^[A-Z][A-Za-z0-9]*$/.test(name) && !name.endsWith('Icon') && !name.startsWith('Lucide'))
    .sort((a, b) => a.localeCompare(b));
  return catalogue;
}
