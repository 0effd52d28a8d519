import { describe, expect, it } from 'vitest';
import { BookOpen, House, LifeBuoy } from 'lucide-react';
import { findIcon, iconCatalogue } from './iconSet';

describe('finding a page icon by name', () => {
  it.each([
    ['BookOpen', BookOpen],
    ['book-open', BookOpen],
    ['book_open', BookOpen],
    ['BOOK open', BookOpen],
    ['life-buoy', LifeBuoy],
    // Older names of renamed icons still work.
    ['home', House],
  ])('%j is an icon', (name, icon) => {
    expect(findIcon(name)).toBe(icon);
  });

  it.each(['', 'no-such-icon', 'bookOpen', 'createLucide', 'Icon', 'icons', 'LucideProvider'])(
    '%j is none, even where the library exports something of that name',
    (name) => {
      expect(findIcon(name)).toBeUndefined();
    },
  );
});

describe('the icon catalogue', () => {
  it('holds each plain icon name once, sorted, and no library helpers', () => {
    const names = iconCatalogue();
    expect(names).toContain('BookOpen');
    expect(names).toContain('Home');
    for (const name of ['BookOpenIcon', 'LucideBookOpen', 'Icon', 'icons', 'createLucideIcon']) expect(names).not.toContain(name);
    expect(new Set(names).size).toBe(names.length);
    expect([...names].sort((a, b) => a.localeCompare(b))).toEqual(names);
    for (const name of names) expect(findIcon(name)).toBeDefined();
  });
});
