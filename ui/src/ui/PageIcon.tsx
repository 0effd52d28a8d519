import { createElement, useEffect, type ReactNode } from 'react';
import type { LucideProps } from 'lucide-react';
import { afterTwoFrames } from '../platform/frames';
import { lazyModule, useLazyModule } from './lazyModule';

/** The lucide set in its own chunk, for every view that shows icons by name. */
export const iconSet = lazyModule(() => import('./iconSet'));

/** The lucide icon a page names (front matter `icon`); `fallback` for an unknown name and while the set loads. */
export function PageIcon({ name, fallback = null, ...props }: { name: string; fallback?: ReactNode } & LucideProps) {
  // The whole set is a large script: it loads once the view has painted, so a window
  // never waits for it to appear.
  useEffect(() => afterTwoFrames(() => iconSet.load()), []);
  // The set's components are module constants: looking one up creates nothing.
  const icon = useLazyModule(iconSet, false)?.findIcon(name);
  return icon ? createElement(icon, { 'aria-hidden': true, ...props }) : fallback;
}
