import type { Rgba } from './types';

/** "#rrggbb" → opaque 8-bit components. */
export function hexToRgba(hex: string): Rgba {
  const m = /^#?([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(hex);
  if (!m) throw new Error(`not a #rrggbb colour: ${hex}`);
  const [, r, g, b] = m as unknown as [string, string, string, string];
  return { red: parseInt(r, 16), green: parseInt(g, 16), blue: parseInt(b, 16), alpha: 255 };
}
