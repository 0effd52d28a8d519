// The colours of the panels, the context menu and the dialogs, as custom
// properties set on a root element; everything below it reads them.

export type PanelTheme = 'light' | 'dark';

const LIGHT = {
  bg: '#ffffff', fg: '#222222', muted: '#71717a', border: '#e4e4e7', accent: '#4a90d9', 'accent-fg': '#ffffff',
  'hover-bg': '#f4f4f5', 'secondary-bg': '#fafafa', 'input-bg': '#ffffff', 'input-border': '#d4d4d8',
  'warning-bg': '#fef3c7', 'warning-fg': '#854d0e', 'warning-border': '#fde68a',
  // Not one of the frame's colours: the components panel's count of uses, readable on either background.
  used: '#3f6212',
};

type Palette = typeof LIGHT;

const DARK: Palette = {
  bg: '#09090b', fg: '#f4f4f5', muted: '#a1a1aa', border: '#27272a', accent: '#4a90d9', 'accent-fg': '#ffffff',
  'hover-bg': '#18181b', 'secondary-bg': '#18181b', 'input-bg': '#18181b', 'input-border': '#3f3f46',
  'warning-bg': '#3f2d0a', 'warning-fg': '#fde68a', 'warning-border': '#854d0e',
  used: '#a3e635',
};

export const PANEL_THEMES: Readonly<Record<PanelTheme, Palette>> = { light: LIGHT, dark: DARK };

/** "dark" is dark, "auto" follows the system, anything else is light. */
export function resolvePanelTheme(theme: string | null | undefined): PanelTheme {
  if (theme === 'dark') return 'dark';
  if (theme === 'auto') return typeof matchMedia === 'function' && matchMedia('(prefers-color-scheme: dark)').matches ? 'dark' : 'light';
  return 'light';
}

/** Sets the theme's variables on `root` and records which theme it resolved to. */
export function applyPanelTheme(root: HTMLElement, theme: string | null | undefined): PanelTheme {
  const resolved = resolvePanelTheme(theme);
  for (const [name, value] of Object.entries(PANEL_THEMES[resolved])) root.style.setProperty(`--vimora-panel-${name}`, value);
  root.setAttribute('data-vimora-panel-theme', resolved);
  return resolved;
}

/** `var(--vimora-panel-{name}, {light value})`, for styles written in code. */
export const panelVar = (name: keyof Palette): string => `var(--vimora-panel-${name}, ${LIGHT[name]})`;
