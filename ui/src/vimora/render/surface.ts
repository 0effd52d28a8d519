// The drawing surface over a canvas 2D context. Every operation saves and
// restores the context, so no drawing leaks state into the next one.

/** What the renderer needs of a 2D context; browser canvases and the Node canvas both have it. */
export type Context2D = CanvasRenderingContext2D;

export const FONT_FAMILY = "'Patrick Hand','Comic Sans MS',cursive";
export const MONOSPACE = 'ui-monospace,Menlo,Consolas,monospace';

export interface Paint {
  fill?: string;
  stroke?: string;
  strokeWidth?: number;
  dash?: readonly number[];
  opacity?: number;
}

export interface TextStyle {
  size?: number;
  color?: string;
  align?: 'left' | 'center' | 'right';
  baseline?: 'top' | 'middle' | 'bottom';
  bold?: boolean;
  italic?: boolean;
  maxWidth?: number;
  /** A font family in place of the handwriting one. */
  font?: string;
}

export interface Shadow {
  color: string;
  blur: number;
  dx: number;
  dy: number;
}

export interface GroupOptions {
  opacity?: number;
  shadow?: Shadow;
  clip?: { x: number; y: number; w: number; h: number };
}

export interface SurfaceOptions {
  /** Numbers in [0, 1) for the wobble; a seeded one makes pictures repeatable. */
  random?: () => number;
  /** Builds a path from SVG path data; the Node canvas brings its own. */
  makePath?: (d: string) => Path2D;
}

const painted = (colour: string | undefined): colour is string => colour !== undefined && colour !== 'transparent';

export const fontString = ({ size = 14, bold, italic, font }: TextStyle): string =>
  `${bold ? 'bold ' : ''}${italic ? 'italic ' : ''}${size}px ${font ?? FONT_FAMILY}`;

/** What the surface last wrote into the context; unknown after a group restores it. */
interface Written {
  font?: string;
  fill?: string;
  stroke?: string;
  width?: number;
  dashed?: boolean;
  align?: CanvasTextAlign;
  baseline?: CanvasTextBaseline;
}

/**
 * Operations leave no state behind for the next one: each sets what it
 * draws with and puts back what it changed only for itself (dash, opacity).
 * Writes of an unchanged font or colour are skipped, since the engine
 * parses them anew on every write; only groups save and restore.
 */
export class Surface {
  readonly random: () => number;
  private readonly makePath: (d: string) => Path2D;
  private written: Written = {};
  /** Widths by font and text, for this surface's drawing only (the font may still be loading). */
  private readonly widths = new Map<string, number>();

  constructor(readonly ctx: Context2D, options: SurfaceOptions = {}) {
    this.random = options.random ?? Math.random;
    this.makePath = options.makePath ?? ((d) => new Path2D(d));
    ctx.lineCap = 'round';
    ctx.lineJoin = 'round';
  }

  jitter(v: number, a = 1.8): number {
    return v + (this.random() - 0.5) * a;
  }

  rect(x: number, y: number, w: number, h: number, paint: Paint = {}): void {
    this.paint(paint, () => this.ctx.rect(x, y, w, h));
  }

  arc(cx: number, cy: number, r: number, paint: Paint = {}): void {
    this.paint(paint, () => this.ctx.arc(cx, cy, Math.max(0, r), 0, Math.PI * 2));
  }

  arcSegment(cx: number, cy: number, r: number, start: number, end: number, paint: Paint & { closed?: boolean } = {}): void {
    this.paint(paint, () => {
      if (paint.closed) this.ctx.moveTo(cx, cy);
      this.ctx.arc(cx, cy, Math.max(0, r), start, end);
      if (paint.closed) this.ctx.closePath();
    });
  }

  /** A polyline through `points` ([x, y] pairs), closed when asked. */
  shape(points: readonly (readonly [number, number])[], paint: Paint & { closed?: boolean } = {}): void {
    this.paint(paint, () => {
      points.forEach(([x, y], i) => (i === 0 ? this.ctx.moveTo(x, y) : this.ctx.lineTo(x, y)));
      if (paint.closed) this.ctx.closePath();
    });
  }

  path(d: string, paint: Paint = {}): void {
    const path = this.makePath(d);
    this.painting(paint, () => {
      if (painted(paint.fill)) this.ctx.fill(path);
      if (painted(paint.stroke)) this.ctx.stroke(path);
    });
  }

  line(x1: number, y1: number, x2: number, y2: number, paint: Omit<Paint, 'fill'> = {}): void {
    this.paint({ stroke: '#333', ...paint }, () => {
      this.ctx.moveTo(x1, y1);
      this.ctx.lineTo(x2, y2);
    });
  }

  /** A quadratic curve from (x1, y1) through the control point to (x2, y2). */
  curve(x1: number, y1: number, cx: number, cy: number, x2: number, y2: number, paint: Omit<Paint, 'fill'> = {}): void {
    this.paint(paint, () => {
      this.ctx.moveTo(x1, y1);
      this.ctx.quadraticCurveTo(cx, cy, x2, y2);
    });
  }

  text(text: string, x: number, y: number, style: TextStyle = {}): void {
    if (style.maxWidth !== undefined && style.maxWidth <= 0) return;
    this.setFont(fontString(style));
    this.setFill(style.color ?? '#222');
    const { written, ctx } = this;
    const align = style.align ?? 'left';
    const baseline = style.baseline ?? 'top';
    if (written.align !== align) ctx.textAlign = written.align = align;
    if (written.baseline !== baseline) ctx.textBaseline = written.baseline = baseline;
    if (style.maxWidth === undefined) ctx.fillText(text, x, y);
    else ctx.fillText(text, x, y, style.maxWidth);
  }

  measureText(text: string, style: Pick<TextStyle, 'size' | 'bold' | 'italic' | 'font'> = {}): number {
    const font = fontString(style);
    const key = `${font}\u0000${text}`;
    let width = this.widths.get(key);
    if (width === undefined) {
      this.setFont(font);
      width = this.ctx.measureText(text).width;
      this.widths.set(key, width);
    }
    return width;
  }

  group(options: GroupOptions, draw: () => void): void {
    this.ctx.save();
    try {
      if (options.opacity !== undefined) this.ctx.globalAlpha *= options.opacity;
      if (options.shadow) {
        this.ctx.shadowColor = options.shadow.color;
        this.ctx.shadowBlur = options.shadow.blur;
        this.ctx.shadowOffsetX = options.shadow.dx;
        this.ctx.shadowOffsetY = options.shadow.dy;
      }
      if (options.clip) {
        this.ctx.beginPath();
        this.ctx.rect(options.clip.x, options.clip.y, options.clip.w, options.clip.h);
        this.ctx.clip();
      }
      draw();
    } finally {
      this.ctx.restore();
      this.written = {};
    }
  }

  private setFont(font: string): void {
    if (this.written.font !== font) this.ctx.font = this.written.font = font;
  }

  private setFill(colour: string): void {
    if (this.written.fill !== colour) {
      this.ctx.fillStyle = colour;
      this.written.fill = colour;
    }
  }

  /** Draws with the paint's colours, width, dash and opacity, then takes back the dash and opacity. */
  private painting(paint: Paint, draw: () => void): void {
    const { ctx, written } = this;
    if (painted(paint.fill)) this.setFill(paint.fill);
    const stroke = painted(paint.stroke) ? paint.stroke : undefined;
    const stroked = stroke !== undefined;
    if (stroked) {
      if (written.stroke !== stroke) {
        ctx.strokeStyle = stroke;
        written.stroke = stroke;
      }
      const width = paint.strokeWidth ?? 1;
      if (written.width !== width) ctx.lineWidth = written.width = width;
    }
    const dashed = stroked && paint.dash !== undefined && paint.dash.length > 0;
    if (dashed || written.dashed !== false) {
      ctx.setLineDash(dashed ? [...paint.dash!] : []);
      written.dashed = dashed;
    }
    const alpha = ctx.globalAlpha;
    if (paint.opacity !== undefined) ctx.globalAlpha = alpha * paint.opacity;
    try {
      draw();
    } finally {
      if (paint.opacity !== undefined) ctx.globalAlpha = alpha;
    }
  }

  private paint(paint: Paint, trace: () => void): void {
    this.ctx.beginPath();
    trace();
    this.painting(paint, () => {
      if (painted(paint.fill)) this.ctx.fill();
      if (painted(paint.stroke)) this.ctx.stroke();
    });
  }
}
