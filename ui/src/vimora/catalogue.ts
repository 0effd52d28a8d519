// The built-in element types of the wireframe language: their canonical
// order, the palette's categories with the size and label a new element gets,
// and the attributes the inspector offers per type.

/** Every built-in type, in canonical order (suggestions pick the first of equals). */
export const ELEMENT_TYPES = [
  'box', 'card', 'modal', 'navbar', 'divider', 'sidebar', 'heading', 'label', 'breadcrumb', 'input',
  'textarea', 'button', 'primary-button', 'select', 'checkbox', 'radio', 'switch', 'slider', 'search',
  'segmented-control', 'image', 'video', 'avatar', 'list', 'table', 'tabs', 'badge', 'progress',
  'pagination', 'alert', 'chip', 'code-block', 'accordion', 'chat-bubble', 'calendar', 'dropdown-menu',
  'tooltip', 'toast', 'spinner', 'skeleton', 'chart-bar', 'chart-line', 'chart-donut', 'phone-frame',
  'status-bar', 'home-indicator', 'fab', 'app-icon', 'window-frame', 'browser-frame', 'terminal',
  'combobox', 'date-picker', 'color-picker', 'file-upload', 'rating', 'otp-input', 'tag-input',
  'stepper-input', 'range-slider', 'tree', 'stepper', 'carousel', 'popover', 'kbd', 'quote', 'status-dot',
  'notification-bell', 'mention', 'ai-suggestion', 'presence-cursor', 'chart-area', 'chart-sparkline',
  'gantt', 'heatmap', 'map', 'code-diff', 'glass-window', 'gaze-cursor', 'pinch-indicator',
  'volumetric-scene', 'passthrough-frame', 'voice-input',
] as const;

export type ElementType = (typeof ELEMENT_TYPES)[number];

const TYPE_SET: ReadonlySet<string> = new Set(ELEMENT_TYPES);

/** Whether `name` is a built-in type (own names only: `constructor` is not one). */
export const isElementType = (name: string): name is ElementType => TYPE_SET.has(name);

export interface PaletteEntry {
  type: ElementType;
  w: number;
  h: number;
  /** The label a newly inserted element gets; empty lets the drawing pick its own text. */
  label: string;
}

export interface PaletteCategory {
  name: string;
  entries: readonly PaletteEntry[];
}

type Row = readonly [ElementType, number, number, string?];
const category = (name: string, rows: readonly Row[]): PaletteCategory => ({
  name,
  entries: rows.map(([type, w, h, label = '']) => ({ type, w, h, label })),
});

/** The palette's categories in display order; together they hold every type once. */
export const PALETTE: readonly PaletteCategory[] = [
  category('Layout', [
    ['box', 200, 120, 'Box'], ['card', 280, 160, 'Card'], ['modal', 420, 260, 'Modal'],
    ['navbar', 600, 44, 'Navbar'], ['divider', 300, 1], ['sidebar', 220, 360, 'Sidebar'],
  ]),
  category('Typography', [['heading', 400, 32, 'Heading'], ['label', 200, 22, 'Text label'], ['breadcrumb', 320, 24]]),
  category('Form', [
    ['input', 240, 36, 'Placeholder…'], ['textarea', 240, 120], ['button', 120, 36, 'Button'],
    ['primary-button', 140, 36, 'Submit'], ['select', 200, 36, 'Choose…'], ['checkbox', 160, 24, 'Option'],
    ['radio', 160, 24, 'Option'], ['switch', 80, 28], ['slider', 200, 24], ['range-slider', 200, 24],
    ['search', 280, 36, 'Search…'], ['segmented-control', 240, 32], ['combobox', 220, 36, 'Pick one…'],
    ['date-picker', 200, 36, 'Pick a date'], ['color-picker', 180, 36], ['file-upload', 280, 80, 'Drop a file'],
    ['rating', 140, 24], ['otp-input', 220, 40], ['tag-input', 260, 40], ['stepper-input', 120, 32, '0'],
  ]),
  category('Media', [['image', 240, 160, 'Image'], ['video', 280, 160, 'Video'], ['avatar', 48, 48]]),
  category('Content', [
    ['list', 240, 160], ['table', 320, 180], ['tabs', 320, 200], ['badge', 60, 22, 'New'], ['progress', 200, 18],
    ['pagination', 240, 32], ['alert', 320, 56, 'Alert message here'], ['chip', 90, 26, 'Chip'],
    ['code-block', 320, 140], ['accordion', 320, 80, 'Section title'], ['chat-bubble', 240, 60, 'Hi there'],
    ['calendar', 240, 220], ['tree', 220, 180], ['stepper', 320, 56], ['carousel', 320, 180],
    ['popover', 220, 120, 'Popover'], ['kbd', 36, 22, '⌘K'], ['quote', 320, 100, 'Quoted text…'],
    ['status-dot', 12, 12], ['notification-bell', 32, 32],
    // The drawing puts the at sign in front, so the label is the bare name.
    ['mention', 90, 22, 'name'],
    ['ai-suggestion', 320, 60, 'Try: summarize this thread'], ['presence-cursor', 18, 18, 'You'],
  ]),
  category('Navigation / overlays', [
    ['dropdown-menu', 200, 140], ['tooltip', 100, 28, 'Tooltip'], ['toast', 320, 56, 'Toast notification'],
  ]),
  category('Feedback', [['spinner', 32, 32], ['skeleton', 240, 80]]),
  category('Data viz', [
    ['chart-bar', 240, 160], ['chart-line', 240, 160], ['chart-donut', 180, 180], ['chart-area', 240, 160],
    ['chart-sparkline', 140, 40], ['gantt', 320, 180], ['heatmap', 240, 160], ['map', 280, 180],
    ['code-diff', 320, 200],
  ]),
  category('Mobile chrome', [
    ['phone-frame', 320, 600], ['status-bar', 320, 24], ['home-indicator', 320, 8], ['fab', 56, 56, '+'],
    ['app-icon', 72, 96, 'App'],
  ]),
  category('System chrome', [['window-frame', 400, 300], ['browser-frame', 480, 320], ['terminal', 400, 240]]),
  category('AR / spatial', [
    ['glass-window', 300, 200], ['gaze-cursor', 32, 32], ['pinch-indicator', 60, 60],
    ['volumetric-scene', 300, 200], ['passthrough-frame', 320, 200], ['voice-input', 280, 56],
  ]),
];

const PALETTE_BY_TYPE: ReadonlyMap<string, PaletteEntry> = new Map(
  PALETTE.flatMap((c) => c.entries.map((e) => [e.type, e] as const)),
);

/** Size and label for a new element of `type`; a name outside the catalogue gets 120×36 and no label. */
export function paletteDefaults(type: string): { w: number; h: number; label: string } {
  const entry = PALETTE_BY_TYPE.get(type);
  return entry ? { w: entry.w, h: entry.h, label: entry.label } : { w: 120, h: 36, label: '' };
}

export type AttributeKind = 'number' | 'bool' | 'color' | 'enum' | 'pipe-list' | 'comma-list' | 'string';

export interface AttributeSpec {
  key: string;
  kind: AttributeKind;
  /** What the inspector shows while the attribute is unset; the drawing may differ. */
  default?: string | number;
  /** The choices of an `enum`. */
  values?: readonly string[];
  hint?: string;
}

const num = (key: string, d?: number, hint?: string): AttributeSpec => ({ key, kind: 'number', default: d, hint });
const bool = (key: string, hint?: string): AttributeSpec => ({ key, kind: 'bool', default: 'false', hint });
const color = (key: string, d?: string): AttributeSpec => ({ key, kind: 'color', default: d });
const choice = (key: string, values: readonly string[]): AttributeSpec => ({ key, kind: 'enum', default: values[0], values });
const pipes = (key: string, d: string, hint?: string): AttributeSpec => ({ key, kind: 'pipe-list', default: d, hint });
const commas = (key: string, d: string): AttributeSpec => ({ key, kind: 'comma-list', default: d });
const text = (key: string, hint?: string, d?: string): AttributeSpec => ({ key, kind: 'string', default: d, hint });

// Stepper, carousel, gantt and browser-frame use the keys their drawings read,
// with the drawings' defaults, so what the inspector shows is what is drawn.
const SCHEMA: ReadonlyMap<string, readonly AttributeSpec[]> = new Map<ElementType, AttributeSpec[]>([
  ['navbar', [pipes('items', 'Home|About|Contact', 'Right-aligned menu items')]],
  ['sidebar', [pipes('items', 'Home|Inbox|Settings', 'Sidebar rows'), num('active', 0, '0-based index'), bool('collapsed', 'Icon-only mode')]],
  ['tabs', [pipes('tabNames', 'Tab 1|Tab 2|Tab 3'), num('active', 0, '0-based index')]],
  ['segmented-control', [pipes('items', 'Day|Week|Month'), num('active', 0)]],
  ['switch', [bool('on')]],
  ['slider', [num('value', 50), num('min', 0), num('max', 100)]],
  ['range-slider', [num('low', 25), num('high', 75), num('min', 0), num('max', 100)]],
  ['search', [text('value', 'Current search text')]],
  ['tag-input', [pipes('tags', 'design|wireframe|ui')]],
  ['list', [pipes('items', 'Item one|Item two|Item three', 'Bullet list items')]],
  ['table', [
    pipes('headers', 'Col 1|Col 2|Col 3'),
    text('data', '"r1c1|r1c2;r2c1|r2c2" — `;` between rows, `|` between cells'),
    num('rows', 4),
    num('cols', 3),
  ]],
  ['badge', [color('badgeColor', '#e94560')]],
  ['progress', [num('progress', 60, '0–100')]],
  ['pagination', [num('current', 2), num('total', 10)]],
  ['alert', [color('alertColor', '#4a90d9')]],
  ['chip', [bool('closable'), color('chipColor', '#e4e4e7')]],
  ['code-block', [text('lang', 'e.g. js, ts, py')]],
  ['accordion', [bool('expanded')]],
  ['chat-bubble', [choice('side', ['left', 'right']), color('bubbleColor'), color('textColor')]],
  ['calendar', [num('month', 1, '1–12'), num('year', 2026), num('selected', undefined, 'Highlighted day-of-month')]],
  ['rating', [num('value', 3, '0–5'), num('max', 5)]],
  ['dropdown-menu', [pipes('items', 'Edit|Duplicate|---|Delete', 'Use `---` for a separator')]],
  ['tooltip', [choice('arrow', ['top', 'bottom', 'left', 'right'])]],
  ['toast', [choice('variant', ['info', 'success', 'warn', 'error'])]],
  ['skeleton', [num('lines', 3)]],
  ['chart-bar', [commas('data', '3,5,2,7,4')]],
  ['chart-line', [commas('data', '3,5,2,7,4,6,5')]],
  ['chart-donut', [commas('data', '40,30,20,10')]],
  ['chart-area', [commas('data', '2,4,3,5,4,6,5')]],
  ['chart-sparkline', [commas('data', '1,3,2,4,3,5')]],
  ['phone-frame', [choice('model', ['iphone', 'android', 'generic'])]],
  ['app-icon', [color('bg', '#3b82c4'), text('glyph', 'Single character / emoji'), num('badge', undefined, 'Notification count')]],
  ['stepper', [pipes('items', 'Account|Profile|Confirm|Done', 'Step names'), num('current', 1, '0-based index')]],
  ['carousel', [num('total', 5, 'Number of slides'), num('active', 0, '0-based index')]],
  ['gantt', [
    text('tasks', 'name:start:end per task, tasks separated by `|`', 'Design:0:3|Build:2:6|QA:5:7|Ship:7:8'),
    num('total', 8, 'Number of columns'),
  ]],
  ['browser-frame', [pipes('tabs', 'Vimora · Wireframes that fit in markdown', 'Tab titles; the label is the address')]],
]);

/** The inspector's typed attributes of `type`; none for types without a schema. */
export const attributeSchema = (type: string): readonly AttributeSpec[] => SCHEMA.get(type) ?? [];

export const OVERFLOW_VALUES = ['', 'ellipsis', 'wrap', 'clip', 'shrink'] as const;
export const TEXT_ALIGN_VALUES = ['', 'left', 'center', 'right'] as const;

/** The text attributes every primitive offers; an empty choice means the type's own default. */
export const TEXT_ATTRIBUTES: readonly AttributeSpec[] = [
  { key: 'fontSize', kind: 'number' },
  { key: 'overflow', kind: 'enum', values: OVERFLOW_VALUES, default: '' },
  { key: 'textAlign', kind: 'enum', values: TEXT_ALIGN_VALUES, default: '' },
  { key: 'minFontSize', kind: 'number' },
];

/** The font size the inspector shows while `fontSize` is unset. */
export const defaultFontSize = (type: string): number => (type === 'heading' ? 22 : type === 'label' ? 15 : 13);
