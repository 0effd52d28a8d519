import { describe, expect, it } from 'vitest';
import { BookOpen, House, LifeBuoy } from 'lucide-react';
import { findIcon } from './iconSet';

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
