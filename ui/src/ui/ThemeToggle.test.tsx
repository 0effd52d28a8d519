import { afterEach, expect, it } from 'vitest';
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { THEME_STORAGE_KEY, themeStore } from './theme';
import { ThemeToggle } from './ThemeToggle';

afterEach(() => {
  cleanup();
  localStorage.clear();
});

it('cycles system → light → dark → system, storing each mode', () => {
  themeStore.setMode('system');
  render(<ThemeToggle />);
  const steps: [string, string, boolean][] = [];
  for (let i = 0; i < 4; i++) {
    const button = screen.getByRole('button');
    steps.push([
      button.getAttribute('aria-label') ?? '',
      localStorage.getItem(THEME_STORAGE_KEY) ?? '',
      document.documentElement.classList.contains('dark'),
    ]);
    expect(button.title).toBe(`${button.getAttribute('aria-label')} (click to cycle)`);
    fireEvent.click(button);
  }
  // The test platform prefers light, so system resolves to light.
  expect(steps).toEqual([
    ['Theme: System', 'system', false],
    ['Theme: Light', 'light', false],
    ['Theme: Dark', 'dark', true],
    ['Theme: System', 'system', false],
  ]);
});
