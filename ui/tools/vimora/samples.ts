// For the reference pictures: per type, the attributes (and label) that show
// what its drawing reads beyond the defaults.
import type { ElementType } from '../../src/vimora';

export interface Sample {
  label?: string;
  attrs?: Record<string, number | string>;
  note?: string;
  w?: number;
  h?: number;
}

export const SAMPLES: Partial<Record<ElementType, Sample>> = {
  // structure
  box: { label: 'Billing address and shipping preferences for this order', w: 200, h: 80 },
  card: { label: 'Team plan' },
  modal: { label: '' },
  navbar: { label: 'Acme', attrs: { items: 'Docs|Pricing|Blog|Sign in' } },
  divider: { w: 200, h: 8 },
  sidebar: { label: 'Workspace', attrs: { items: 'Home|Inbox|Drafts|Archive|Settings|Trash', active: 2, collapsed: 'false' }, h: 200 },
  heading: { label: 'A heading long enough to wrap onto two lines', attrs: { fontSize: 18 }, w: 240, h: 48 },
  label: { label: 'Small print that wraps across lines', attrs: { fontSize: 11 }, w: 120, h: 40 },
  breadcrumb: { label: 'Docs / Guides / Install' },
  // form
  input: { label: '' },
  textarea: { label: 'Dear team, the launch moves to Friday so we can finish the review.' },
  button: { label: 'A label far too long for this button' },
  'primary-button': { label: '' },
  select: { label: 'A very long option name that will not fit' },
  checkbox: { label: '' },
  radio: { label: 'Express delivery' },
  switch: { label: 'Notifications', attrs: { on: 'yes' }, w: 160 },
  slider: { attrs: { min: 10, max: 20, value: 12 } },
  search: { label: 'wireframes', attrs: { value: 'wireframes' } },
  'segmented-control': { attrs: { items: 'List|Board|Calendar|Timeline', active: 2 }, w: 300 },
  combobox: { label: '', attrs: { items: 'Red|Green|Blue|Cyan' }, h: 140 },
  'date-picker': { label: '' },
  'color-picker': { label: '', attrs: { color: '#e94560' } },
  'file-upload': { label: '' },
  rating: { attrs: { max: 7, value: 2.7 }, w: 200 },
  'otp-input': { attrs: { count: 4, value: 'A7' }, w: 180 },
  'tag-input': { attrs: { tags: 'alpha|beta|gamma|delta|epsilon' } },
  'stepper-input': { attrs: { value: 42 } },
  'range-slider': { attrs: { min: 0, max: 10, low: 2, high: 9 } },
  // content
  image: { label: '' },
  video: { label: '' },
  avatar: { label: 'Ada Lovelace', w: 160, h: 48 },
  list: { attrs: { items: 'Milk|Eggs|Bread' }, h: 80 },
  table: { attrs: { data: 'Ada|36|London;Grace|85|New York', headers: 'Name|Age' }, h: 120 },
  tabs: { label: 'Specs go here', attrs: { tabNames: 'Overview|Specs|Reviews|FAQ', active: 1 } },
  badge: { label: '', attrs: { badgeColor: '#22c55e' } },
  progress: { attrs: { progress: 35 } },
  pagination: { attrs: { total: 20, current: 10 }, w: 320 },
  alert: { label: 'Payment failed. Check the card details and try again.', attrs: { alertColor: '#dc2626' }, h: 32 },
  chip: { label: 'Design', attrs: { chipColor: '#dbeafe', closable: 'true' } },
  'code-block': { label: 'const a = 1;\nconst b = 2;\nconst c = a + b;\nexport { c };', attrs: { lang: 'ts' }, h: 80 },
  accordion: { attrs: { expanded: 'yes' }, h: 120 },
  'chat-bubble': { label: 'On my way, see you at eight at the usual place!', attrs: { side: 'right' } },
  calendar: { attrs: { month: 2, year: 2024, selected: 14 } },
  tree: { attrs: { items: 'app|/main.ts|/lib|//a.ts|//b.ts|/README.md' }, h: 120 },
  stepper: { attrs: { items: 'Cart|Ship|Pay', current: 2 } },
  carousel: { label: 'Slide 4', attrs: { total: 7, active: 3 } },
  popover: { label: '', attrs: { arrow: 'left' } },
  kbd: { label: 'Esc', w: 44, h: 28 },
  quote: { label: 'Simplicity is prerequisite for reliability, and it is the hard part of every design we make.' },
  'status-dot': { attrs: { status: 'busy' }, w: 16, h: 16 },
  'notification-bell': { attrs: { count: 150 }, w: 40, h: 40 },
  mention: { label: '' },
  'ai-suggestion': { label: '' },
  'presence-cursor': { label: 'Grace', attrs: { cursorColor: '#8b5cf6' }, w: 80, h: 36 },
  // overlays
  'dropdown-menu': { attrs: { items: 'Open|Rename|---|delete|Archive' }, h: 120 },
  tooltip: { label: '', attrs: { arrow: 'bottom' } },
  toast: { label: 'Saved', attrs: { variant: 'success' } },
  spinner: { w: 48, h: 32 },
  skeleton: { attrs: { lines: 5 } },
  // dataviz
  'chart-bar': { attrs: { data: '12,-3,30,18,44,7' } },
  'chart-line': { attrs: { data: '10,40,25,60,55,90' } },
  'chart-donut': { attrs: { data: '5,4,3,2,2,1,1' }, w: 140, h: 140 },
  'chart-area': { attrs: { data: '0.2,0.6,0.4,0.9' } },
  'chart-sparkline': { attrs: { data: '-5,-2,-8,4,1' } },
  gantt: { attrs: { tasks: 'Research:0:2|Build v2: 1:5|Launch:4:9|Retro:tbd', total: 6 } },
  heatmap: { attrs: { cols: 80, rows: 3 } },
  map: { label: 'Berlin' },
  'code-diff': { label: '@@ -1,3 +1,3 @@\n const a = 1;\n-const b = 2;\n+const b = 3;\n+export { a, b };', h: 80 },
  // chrome
  'phone-frame': { attrs: { model: 'android' }, w: 200, h: 380 },
  'status-bar': { label: '12:30', attrs: { bg: '#e0e7ff' } },
  'home-indicator': { w: 600, h: 12 },
  fab: { label: '', attrs: { glyph: '✎' }, w: 64, h: 48 },
  'app-icon': { label: 'Mail', attrs: { bg: '#16a34a', glyph: 'M', badge: 12 }, w: 72, h: 72 },
  'window-frame': { label: 'Settings', w: 300, h: 160 },
  'browser-frame': { label: 'example.org/docs/getting-started', attrs: { tabs: 'Inbox (3) — a very long tab title that needs cutting short|Docs|Calendar|News' }, w: 560, h: 200 },
  terminal: { label: '$ make\nbuilding…\n✓ done\n$ ls', h: 90 },
  // spatial
  'glass-window': { label: 'Photos' },
  'gaze-cursor': { w: 60, h: 40 },
  'pinch-indicator': { w: 100, h: 60 },
  'volumetric-scene': { label: 'Living room' },
  'passthrough-frame': { label: 'REC', w: 240, h: 140 },
  'voice-input': { label: 'Listening…' },
};
