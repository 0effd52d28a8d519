import { MonitorSmartphone, Moon, Sun } from 'lucide-react';
import { nextMode, themeStore, useTheme, type ThemeMode } from './theme';

const LOOK: Record<ThemeMode, { label: string; Icon: typeof Sun }> = {
  system: { label: 'Theme: System', Icon: MonitorSmartphone },
  light: { label: 'Theme: Light', Icon: Sun },
  dark: { label: 'Theme: Dark', Icon: Moon },
};

/** Cycles system → light → dark → system. */
export function ThemeToggle() {
  const { mode } = useTheme();
  const { label, Icon } = LOOK[mode];
  return (
    <button
      type="button"
      aria-label={label}
      title={`${label} (click to cycle)`}
      onClick={() => themeStore.setMode(nextMode(mode))}
      className="focus-ring inline-flex h-8 w-8 items-center justify-center rounded-md text-zinc-500 transition-colors hover:bg-zinc-200/70 hover:text-zinc-900 dark:text-zinc-400 dark:hover:bg-zinc-800 dark:hover:text-zinc-100"
    >
      <Icon className="h-4 w-4" aria-hidden="true" />
    </button>
  );
}
