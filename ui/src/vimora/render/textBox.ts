// Text drawn inside a box under a fitting policy. The element's `overflow`
// and `textAlign` attributes override what the drawing asks for.
import { dictGet } from '../dict';
import type { Box } from '../model';
import { attrNumber } from './attrs';
import type { Drawn } from './drawing';
import { ellipsize, shrinkSize, wrapLines } from './fit';
import type { Surface, TextStyle } from './surface';

export type Fit = 'wrap' | 'ellipsis' | 'clip' | 'shrink';
const FITS: ReadonlySet<string> = new Set<Fit>(['wrap', 'ellipsis', 'clip', 'shrink']);
const ALIGNS: ReadonlySet<string> = new Set(['left', 'center', 'right']);

export interface TextBoxStyle extends Omit<TextStyle, 'maxWidth'> {
  box: Box;
  inset?: number;
  fit?: Fit;
  lineHeight?: number;
  /** For `wrap`: at most this many lines; by default as many as the height holds. */
  maxLines?: number;
  /** For `shrink`: the smallest size. */
  minSize?: number;
}

/** Text fitted into `box` less `inset` by the policy, anchored by alignment and baseline. */
export function fitText(s: Surface, text: string, style: TextBoxStyle): void {
  const { box, inset = 0, size = 14, baseline = 'top', align = 'left', fit = 'ellipsis' } = style;
  const inner = { x: box.x + inset, y: box.y + inset, w: box.w - 2 * inset, h: box.h - 2 * inset };
  const x = align === 'center' ? inner.x + inner.w / 2 : align === 'right' ? inner.x + inner.w : inner.x;
  const y = baseline === 'middle' ? inner.y + inner.h / 2 : baseline === 'bottom' ? inner.y + inner.h : inner.y;
  const font: TextStyle = { size, color: style.color, bold: style.bold, italic: style.italic, font: style.font, align, baseline };
  const measure = (t: string, at = size) => s.measureText(t, { ...font, size: at });

  switch (fit) {
    case 'wrap': {
      const lineHeight = style.lineHeight ?? Math.round(size * 1.25);
      const maxLines = Math.max(1, style.maxLines ?? Math.floor(inner.h / lineHeight));
      wrapLines(text, inner.w, maxLines, (t) => measure(t)).forEach((line, i) =>
        s.text(line, x, inner.y + i * lineHeight, { ...font, baseline: 'top' }),
      );
      return;
    }
    case 'ellipsis':
      s.text(ellipsize(text, inner.w, (t) => measure(t)), x, y, font);
      return;
    case 'clip':
      s.group({ clip: inner }, () => s.text(text, x, y, font));
      return;
    case 'shrink': {
      const min = Math.max(6, style.minSize ?? 9);
      s.text(text, x, y, { ...font, size: shrinkSize(size, min, (at) => measure(text, at) <= inner.w) });
      return;
    }
  }
}

/** A text box in the element's box (or a part of it), honouring its `overflow`, `textAlign` and `minFontSize`. */
export function textBox(d: Drawn, text: string, style: Omit<TextBoxStyle, 'box'> & { box?: Box }): void {
  const overflow = dictGet(d.el.attrs, 'overflow');
  const textAlign = dictGet(d.el.attrs, 'textAlign');
  fitText(d.s, text, {
    ...style,
    box: style.box ?? d,
    fit: typeof overflow === 'string' && FITS.has(overflow) ? (overflow as Fit) : style.fit,
    align: typeof textAlign === 'string' && ALIGNS.has(textAlign) ? (textAlign as TextStyle['align']) : style.align,
    minSize: attrNumber(d.el, 'minFontSize'),
  });
}
