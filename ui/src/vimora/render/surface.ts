// The drawing surface over a canvas 2D context. Every operation saves and
// restores the context, so no drawing leaks state into the next one.
import type { Box } from '../model';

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
  /** The part of the drawing the canvas shows, in drawing units: what would paint wholly outside it is not painted. */
  view?: Box;
  /** Canvas pixels per drawing unit (the zoom); shadows and edge smoothing are in pixels. */
  scale?: number;
  /**
   * Measures kept from earlier drawings, for a caller whose fonts can no
   * longer change (loaded, or failed for good); by default a drawing measures afresh.
   */
  measures?: TextMeasures;
}

/** A rectangle by its sides. */
export interface Edges {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

const UNBOUNDED: Edges = { left: -Infinity, top: -Infinity, right: Infinity, bottom: Infinity };

const painted = (colour: string | undefined): colour is string => colour !== undefined && colour !== 'transparent';

export const fontString = ({ size = 14, bold, italic, font }: TextStyle): string =>
  `${bold ? 'bold ' : ''}${italic ? 'italic ' : ''}${size}px ${font ?? FONT_FAMILY}`;

/** A text's advance, and how far its ink reaches from its left-aligned anchor on the alphabetic baseline. */
interface Ink {
  width: number;
  left: number;
  right: number;
  ascent: number;
  descent: number;
}

/** Text measures by font and text. */
export class TextMeasures {
  private readonly byFont = new Map<string, Map<string, Ink>>();
  private count = 0;

  constructor(private readonly limit = 20000) {}

  get(font: string, text: string): Ink | undefined {
    return this.byFont.get(font)?.get(text);
  }

  set(font: string, text: string, ink: Ink): void {
    // Edited labels leave old texts behind; start over rather than grow without end.
    if (this.count >= this.limit) {
      this.byFont.clear();
      this.count = 0;
    }
    let texts = this.byFont.get(font);
    if (!texts) this.byFont.set(font, (texts = new Map()));
    texts.set(text, ink);
    this.count++;
  }
}

const finite = (v: number | undefined): number => (typeof v === 'number' && Number.isFinite(v) ? v : 0);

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
  /** Measures for this drawing only (the font may still be loading). */
  private readonly measures = new TextMeasures();
  private readonly kept: TextMeasures | undefined;
  private readonly view: Edges | undefined;
  /** Drawing units per canvas pixel. */
  private readonly pixel: number;
  /** How far the shadow of the group being drawn reaches past what casts it. */
  private spread = 0;
  /** While tracking: where the operations since `track()` could paint, and their widest wobble. */
  private tracking: { extent: Edges; wobble: number } | undefined;

  constructor(readonly ctx: Context2D, options: SurfaceOptions = {}) {
    this.random = options.random ?? Math.random;
    this.makePath = options.makePath ?? ((d) => new Path2D(d));
    const { view } = options;
    this.view = view && { left: view.x, top: view.y, right: view.x + view.w, bottom: view.y + view.h };
    this.pixel = 1 / (options.scale ?? 1);
    this.kept = options.measures;
    ctx.lineCap = 'round';
    ctx.lineJoin = 'round';
  }

  jitter(v: number, a = 1.8): number {
    if (this.tracking) this.tracking.wobble = Math.max(this.tracking.wobble, Math.abs(a));
    return v + (this.random() - 0.5) * a;
  }

  /** Starts collecting where the next operations could paint (see `tracked`). */
  track(): void {
    this.tracking = { extent: { left: Infinity, top: Infinity, right: -Infinity, bottom: -Infinity }, wobble: 0 };
  }

  /**
   * Where the operations since `track()` could paint, widened by their
   * wobble: drawn again with other random numbers, they stay inside.
   */
  tracked(): Edges {
    const { extent, wobble } = this.tracking ?? { extent: UNBOUNDED, wobble: 0 };
    this.tracking = undefined;
    return { left: extent.left - wobble, top: extent.top - wobble, right: extent.right + wobble, bottom: extent.bottom + wobble };
  }

  /** Whether anything inside `edges` shows on the canvas. */
  overlapsView(edges: Edges): boolean {
    const { view } = this;
    return !view || (edges.left < view.right && edges.right > view.left && edges.top < view.bottom && edges.bottom > view.top);
  }

  /**
   * Whether paint inside the outline (with a stroke of `width` around it)
   * could show; records it while tracking. Smoothing and the group's shadow
   * reach a little further.
   */
  private shows(left: number, top: number, right: number, bottom: number, width: number): boolean {
    const m = this.spread + width + 2 * this.pixel;
    let edges = { left: left - m, top: top - m, right: right + m, bottom: bottom + m };
    // A number that is not one (NaN) bounds nothing: count it as reaching everywhere.
    if (Number.isNaN(edges.left + edges.top) || Number.isNaN(edges.right + edges.bottom)) edges = { ...UNBOUNDED };
    const { tracking } = this;
    if (tracking) {
      const { extent } = tracking;
      extent.left = Math.min(extent.left, edges.left);
      extent.top = Math.min(extent.top, edges.top);
      extent.right = Math.max(extent.right, edges.right);
      extent.bottom = Math.max(extent.bottom, edges.bottom);
    }
    return this.overlapsView(edges);
  }

  private showsPaint(left: number, top: number, right: number, bottom: number, paint: Paint): boolean {
    if (!painted(paint.stroke)) return this.shows(left, top, right, bottom, 0);
    // A width the context refuses leaves the previous one, of any size.
    const width = paint.strokeWidth ?? 1;
    return this.shows(left, top, right, bottom, width > 0 && width < Infinity ? width : Infinity);
  }

  private showsCircle(cx: number, cy: number, r: number, paint: Paint): boolean {
    const radius = Math.max(0, r);
    return this.showsPaint(cx - radius, cy - radius, cx + radius, cy + radius, paint);
  }

  rect(x: number, y: number, w: number, h: number, paint: Paint = {}): void {
    if (!this.showsPaint(Math.min(x, x + w), Math.min(y, y + h), Math.max(x, x + w), Math.max(y, y + h), paint)) return;
    this.paint(paint, () => this.ctx.rect(x, y, w, h));
  }

  arc(cx: number, cy: number, r: number, paint: Paint = {}): void {
    if (!this.showsCircle(cx, cy, r, paint)) return;
    this.paint(paint, () => this.ctx.arc(cx, cy, Math.max(0, r), 0, Math.PI * 2));
  }

  arcSegment(cx: number, cy: number, r: number, start: number, end: number, paint: Paint & { closed?: boolean } = {}): void {
    if (!this.showsCircle(cx, cy, r, paint)) return;
    this.paint(paint, () => {
      if (paint.closed) this.ctx.moveTo(cx, cy);
      this.ctx.arc(cx, cy, Math.max(0, r), start, end);
      if (paint.closed) this.ctx.closePath();
    });
  }

  /** A polyline through `points` ([x, y] pairs), closed when asked. */
  shape(points: readonly (readonly [number, number])[], paint: Paint & { closed?: boolean } = {}): void {
    let [left, top, right, bottom] = [Infinity, Infinity, -Infinity, -Infinity];
    for (const [x, y] of points) {
      left = Math.min(left, x);
      top = Math.min(top, y);
      right = Math.max(right, x);
      bottom = Math.max(bottom, y);
    }
    if (points.length > 0 && !this.showsPaint(left, top, right, bottom, paint)) return;
    this.paint(paint, () => {
      points.forEach(([x, y], i) => (i === 0 ? this.ctx.moveTo(x, y) : this.ctx.lineTo(x, y)));
      if (paint.closed) this.ctx.closePath();
    });
  }

  /** SVG path data; `bounds` holds the path, without them it is always painted. */
  path(d: string, paint: Paint = {}, bounds?: Box): void {
    if (bounds) {
      if (!this.showsPaint(bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h, paint)) return;
    } else if (this.tracking) this.tracking.extent = { ...UNBOUNDED };
    const path = this.makePath(d);
    this.painting(paint, () => {
      if (painted(paint.fill)) this.ctx.fill(path);
      if (painted(paint.stroke)) this.ctx.stroke(path);
    });
  }

  line(x1: number, y1: number, x2: number, y2: number, paint: Omit<Paint, 'fill'> = {}): void {
    const stroked: Paint = { stroke: '#333', ...paint };
    if (!this.showsPaint(Math.min(x1, x2), Math.min(y1, y2), Math.max(x1, x2), Math.max(y1, y2), stroked)) return;
    this.paint(stroked, () => {
      this.ctx.moveTo(x1, y1);
      this.ctx.lineTo(x2, y2);
    });
  }

  /** A quadratic curve from (x1, y1) through the control point to (x2, y2). */
  curve(x1: number, y1: number, cx: number, cy: number, x2: number, y2: number, paint: Omit<Paint, 'fill'> = {}): void {
    // The curve stays inside the triangle of its ends and control point.
    if (!this.showsPaint(Math.min(x1, x2, cx), Math.min(y1, y2, cy), Math.max(x1, x2, cx), Math.max(y1, y2, cy), paint)) return;
    this.paint(paint, () => {
      this.ctx.moveTo(x1, y1);
      this.ctx.quadraticCurveTo(cx, cy, x2, y2);
    });
  }

  text(text: string, x: number, y: number, style: TextStyle = {}): void {
    if (style.maxWidth !== undefined && style.maxWidth <= 0) return;
    if (!this.showsText(text, x, y, style)) return;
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

  /**
   * Whether a text could show. Its ink as measured, and, in case an engine
   * measures ink short, its advance with a size to spare all round, wherever
   * the alignment and baseline put them.
   */
  private showsText(text: string, x: number, y: number, style: TextStyle): boolean {
    if (!this.view && !this.tracking) return true;
    const size = style.size ?? 14;
    // A size the font cannot take leaves the previous font in use, of any size.
    if (!(size > 0 && size < Infinity)) return this.shows(-Infinity, -Infinity, Infinity, Infinity, 0);
    // Anchored on the canvas, it shows: measuring would only tell how far it reaches.
    if (!this.tracking && this.shows(x, y, x, y, 0)) return true;
    const ink = this.measure(text, style);
    const advance = Math.min(ink.width, style.maxWidth ?? Infinity);
    const start = style.align === 'center' ? x - advance / 2 : style.align === 'right' ? x - advance : x;
    // Any baseline puts the alphabetic one within this of the anchor.
    const [above, below] = [y - size, y + 1.5 * size];
    return this.shows(
      Math.min(start - size, start - ink.left),
      Math.min(y - 2 * size, above - ink.ascent),
      Math.max(start + advance + size, start + ink.right),
      Math.max(y + 2 * size, below + ink.descent),
      0,
    );
  }

  measureText(text: string, style: Pick<TextStyle, 'size' | 'bold' | 'italic' | 'font'> = {}): number {
    return this.measure(text, style).width;
  }

  private measure(text: string, style: Pick<TextStyle, 'size' | 'bold' | 'italic' | 'font'>): Ink {
    const font = fontString(style);
    // A font the context refuses measures as whatever font was set before: never keep that for later drawings.
    const size = style.size ?? 14;
    const measures = this.kept && size > 0 && size < Infinity ? this.kept : this.measures;
    let ink = measures.get(font, text);
    if (ink === undefined) {
      this.setFont(font);
      // Ink is measured from the anchor of left-aligned text on the alphabetic baseline.
      const { written, ctx } = this;
      if (written.align !== 'left') ctx.textAlign = written.align = 'left';
      if (written.baseline !== 'alphabetic') ctx.textBaseline = written.baseline = 'alphabetic';
      const m = ctx.measureText(text);
      ink = {
        width: m.width,
        left: finite(m.actualBoundingBoxLeft),
        right: finite(m.actualBoundingBoxRight),
        ascent: finite(m.actualBoundingBoxAscent),
        descent: finite(m.actualBoundingBoxDescent),
      };
      measures.set(font, text, ink);
    }
    return ink;
  }

  group(options: GroupOptions, draw: () => void): void {
    this.ctx.save();
    const spread = this.spread;
    if (options.shadow) {
      const { blur, dx, dy } = options.shadow;
      // The blur fades out within twice its radius; the offset moves it on.
      this.spread += (2 * Math.abs(blur) + Math.abs(dx) + Math.abs(dy)) * this.pixel;
    }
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
      this.spread = spread;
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
