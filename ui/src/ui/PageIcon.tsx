import { createElement, type ReactNode } from 'react';
import type { LucideProps } from 'lucide-react';
import { lazyModule, useLazyModule } from './lazyModule';

const iconSet = lazyModule(() => import('./iconSet'));

/** The lucide icon a page names (front matter `icon`); `fallback` for an unknown name and while the set loads. */
export function PageIcon({ name, fallback = null, ...props }: { name: string; fallback?: ReactNode } & LucideProps) {
  // The set's components are module constants: looking one up creates nothing.
  const icon = useLazyModule(iconSet, true)?.findIcon(name);
  return icon ? createElement(icon, { 'aria-hidden': true, ...props }) : fallback;
}
