import { createElement } from 'react';
import type { LucideProps } from 'lucide-react';
import { lazyModule, useLazyModule } from './lazyModule';

const iconSet = lazyModule(() => import('./iconSet'));

/** The lucide icon a page names (front matter `icon`); nothing for an unknown name. */
export function PageIcon({ name, ...props }: { name: string } & LucideProps) {
  // The set's components are module constants: looking one up creates nothing.
  const icon = useLazyModule(iconSet, true)?.findIcon(name);
  return icon ? createElement(icon, { 'aria-hidden': true, ...props }) : null;
}
