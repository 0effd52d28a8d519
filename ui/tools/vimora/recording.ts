// For tests of single drawings: draws one element on a real Node canvas and
// records the texts it wrote and the colours it filled and stroked, in order.
import { paletteDefaults, type PrimitiveElement } from '../../src/vimora';
import { dictFrom } from '../../src/vimora/dict';
import { drawPrimitive } from '../../src/vimora/render/decorations';
import { DRAWINGS } from '../../src/vimora/render/drawings';
import { Surface } from '../../src/vimora/render/surface';
import { nodeCanvas, nodePaths } from './nodeCanvas';

export interface DrawnText {
  text: string;
  x: number;
  y: number;
  font: string;
  color: string;
}

export interface Recording {
  texts: DrawnText[];
  fills: string[];
  strokes: string[];
}

export interface RecordOptions {
  label?: string;
  attrs?: Record<string, number | string>;
  w?: number;
  h?: number;
  selected?: boolean;
}

export function recordDrawing(type: string, options: RecordOptions = {}): Recording {
  const defaults = paletteDefaults(type);
  const el: PrimitiveElement = {
    id: 'e', type, x: 10, y: 10, w: options.w ?? defaults.w, h: options.h ?? defaults.h,
    label: options.label ?? defaults.label, attrs: dictFrom(Object.entries(options.attrs ?? {})),
  };
  const canvas = nodeCanvas(el.w + 20, el.h + 20);
  const ctx = canvas.getContext('2d') as unknown as CanvasRenderingContext2D;
  const recording: Recording = { texts: [], fills: [], strokes: [] };
  const colour = (style: unknown) => String(style);
  const recorder = new Proxy(ctx, {
    get(target, key) {
      if (key === 'fillText') {
        return (text: string, x: number, y: number, maxWidth?: number) => {
          recording.texts.push({ text, x, y, font: target.font, color: colour(target.fillStyle) });
          if (maxWidth === undefined) target.fillText(text, x, y);
          else target.fillText(text, x, y, maxWidth);
        };
      }
      if (key === 'fill' || key === 'fillRect') {
        return (...args: unknown[]) => {
          recording.fills.push(colour(target.fillStyle));
          (target[key] as (...a: unknown[]) => void)(...args);
        };
      }
      if (key === 'stroke') {
        return (...args: unknown[]) => {
          recording.strokes.push(colour(target.strokeStyle));
          (target.stroke as (...a: unknown[]) => void)(...args);
        };
      }
      const value = Reflect.get(target, key, target) as unknown;
      return typeof value === 'function' ? (value as (...a: unknown[]) => unknown).bind(target) : value;
    },
    set(target, key, value) {
      return Reflect.set(target, key, value, target);
    },
  });
  const surface = new Surface(recorder, { random: () => 0.5, ...nodePaths });
  drawPrimitive(surface, el, { x: el.x, y: el.y, w: el.w, h: el.h }, options.selected ?? false, DRAWINGS);
  return recording;
}
