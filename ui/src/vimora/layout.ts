// Flexbox layout of a wireframe: rows and columns, primitives with a children
// block and component instances with a shell get `computed` boxes in page
// coordinates from the Yoga engine. Each root's node tree lives only for its
// own calculation; the boxes are the only thing kept between passes.
import {
  Align, Direction, Edge, FlexDirection, Gutter, Justify, PositionType, Wrap, loadYoga, type Node, type Yoga,
} from 'yoga-layout/load';
import { componentTable } from './componentEdits';
import { shiftItems } from './edits';
import { setShift, shiftOf } from './expansionShift';
import type { ComponentTable } from './expand';
import type { ComponentInstance, ContainerLayout, FlexItemFields, PlacedItem, PrimitiveElement, VimoraDocument, VimoraItem } from './model';
import { isPlaced } from './model';
import { defaultAlign } from './vocabulary';

const NOT_READY =
  'Vimora: applyFlexLayout() called before Yoga is ready. Call `await initYoga()` once at app start before laying out documents.';
const PASS_NOT_READY = 'Vimora: layout pass called before Yoga is ready. Call `await initYoga()` once at app start.';

let engine: Yoga | undefined;
let loading: Promise<void> | undefined;

/** Loads the engine once; every call returns the same load. */
export function initYoga(): Promise<void> {
  loading ??= loadYoga().then((loaded) => {
    engine = loaded;
  });
  return loading;
}

/** Lays out every page in place; callers with imported components pass a table that holds them. */
export function applyFlexLayout(document: VimoraDocument, components: ComponentTable = componentTable(document)): VimoraDocument {
  if (!engine) throw new Error(NOT_READY);
  for (const page of document.pages) for (const item of page.elements) layoutRoot(item, components);
  return document;
}

/** The editor's pass after an edit: skipped until the engine has loaded. */
export function relayout(document: VimoraDocument, components?: ComponentTable): void {
  if (engine) applyFlexLayout(document, components);
}

/**
 * The editor's pass after an edit of top-level items alone (a move, a
 * resize): each top-level item is the root of its own tree, so laying out
 * just those gives the boxes a whole pass would. Skipped until the engine
 * has loaded.
 */
export function relayoutRoots(items: Iterable<VimoraItem>, components: ComponentTable): void {
  if (engine) for (const item of items) layoutRoot(item, components);
}

/** Lays out one item as the root of its own tree, at its declared position. */
export function layoutRoot(item: VimoraItem, components: ComponentTable): void {
  if (!engine) throw new Error(PASS_NOT_READY);
  switch (item.kind) {
    case 'slot':
      return;
    case 'flex-container':
      calculate(engine, item, components, declaredSize(item.w), declaredSize(item.h));
      return;
    case 'component-instance': {
      const definition = components.get(item.componentName);
      if (!definition) return;
      if (definition.shell) calculate(engine, item, components, declaredSize(item.w), declaredSize(item.h));
      else placeExpansion(item, item.x, item.y, components);
      return;
    }
    default:
      if (item.children) calculate(engine, item, components, positive(item.w), positive(item.h));
  }
}

const declaredSize = (v: number | 'auto'): number | 'auto' => (typeof v === 'number' ? v : 'auto');
const positive = (v: number): number | 'auto' => (v > 0 ? v : 'auto');

function calculate(yoga: Yoga, root: PlacedItem, components: ComponentTable, width: number | 'auto', height: number | 'auto'): void {
  const node = buildNode(yoga, root, components, true);
  try {
    node.calculateLayout(width, height, Direction.LTR);
    writeBoxes(root, node, root.x, root.y, components);
  } finally {
    node.freeRecursive();
  }
}

/** The items an item's own node lays out: none for leaves and for instances without a shell. */
function laidOutChildren(item: PlacedItem, components: ComponentTable): PlacedItem[] {
  switch (item.kind) {
    case 'flex-container':
      return item.children.filter(isPlaced);
    case 'component-instance':
      return components.get(item.componentName)?.shell ? item.expanded.filter(isPlaced) : [];
    default:
      return item.children?.filter(isPlaced) ?? [];
  }
}

function buildNode(yoga: Yoga, item: PlacedItem, components: ComponentTable, root: boolean): Node {
  const node = yoga.Node.create();
  setSize(node, item);
  if (!root) setFlexItem(node, item);
  let absolute = false;
  if (item.kind === 'flex-container') setContainer(node, item);
  else if (item.kind === 'component-instance') {
    const shell = components.get(item.componentName)?.shell;
    if (shell) setContainer(node, shell);
  } else if (item.children) {
    setChildrenBlock(node, item);
    absolute = item.direction === undefined;
  }
  laidOutChildren(item, components).forEach((child, index) => {
    const childNode = buildNode(yoga, child, components, false);
    if (absolute) {
      childNode.setPositionType(PositionType.Absolute);
      childNode.setPosition(Edge.Left, child.x);
      childNode.setPosition(Edge.Top, child.y);
    }
    node.insertChild(childNode, index);
  });
  return node;
}

const JUSTIFY: Readonly<Record<ContainerLayout['justify'], Justify>> = {
  start: Justify.FlexStart,
  middle: Justify.Center,
  end: Justify.FlexEnd,
  between: Justify.SpaceBetween,
  around: Justify.SpaceAround,
  evenly: Justify.SpaceEvenly,
};

const ALIGN: Readonly<Record<NonNullable<FlexItemFields['alignSelf']>, Align>> = {
  auto: Align.Auto,
  start: Align.FlexStart,
  middle: Align.Center,
  end: Align.FlexEnd,
  stretch: Align.Stretch,
};

const WRAP: Readonly<Record<ContainerLayout['wrap'], Wrap>> = {
  nowrap: Wrap.NoWrap,
  wrap: Wrap.Wrap,
  'wrap-reverse': Wrap.WrapReverse,
};

function setContainer(node: Node, layout: ContainerLayout): void {
  node.setFlexDirection(layout.direction === 'row' ? FlexDirection.Row : FlexDirection.Column);
  node.setJustifyContent(JUSTIFY[layout.justify]);
  node.setAlignItems(ALIGN[layout.align]);
  node.setFlexWrap(WRAP[layout.wrap]);
  if (layout.gap > 0) node.setGap(Gutter.All, layout.gap);
  if (layout.padding > 0) node.setPadding(Edge.All, layout.padding);
}

/** Room each element type keeps for its own chrome above its children: top, right, bottom, left. */
const CHROME = new Map<string, readonly [number, number, number, number]>([
  ['card', [36, 0, 0, 0]],
  ['modal', [40, 0, 0, 0]],
  ['window-frame', [32, 0, 0, 0]],
  ['browser-frame', [70, 0, 0, 0]],
  ['phone-frame', [12, 12, 12, 12]],
]);
const NO_CHROME = [0, 0, 0, 0] as const;

/** A primitive's children go inside its chrome and padding, in a flow only when it names a direction. */
function setChildrenBlock(node: Node, item: PrimitiveElement): void {
  const { direction } = item;
  if (direction) {
    setContainer(node, {
      direction,
      justify: item.justify ?? 'start',
      align: item.align ?? defaultAlign(direction),
      wrap: item.wrap ?? 'nowrap',
      gap: item.gap ?? 0,
      // Its padding goes on each edge together with the chrome below.
      padding: 0,
    });
  }
  const padding = item.padding ?? 0;
  const [top, right, bottom, left] = CHROME.get(item.type) ?? NO_CHROME;
  node.setPadding(Edge.Top, padding + top);
  node.setPadding(Edge.Right, padding + right);
  node.setPadding(Edge.Bottom, padding + bottom);
  node.setPadding(Edge.Left, padding + left);
}

/** Declared sizes bind only when positive; 0 and "auto" leave the size to the engine. */
function setSize(node: Node, item: PlacedItem): void {
  if (typeof item.w === 'number' && item.w > 0) node.setWidth(item.w);
  if (typeof item.h === 'number' && item.h > 0) node.setHeight(item.h);
  if (item.minW !== undefined) node.setMinWidth(item.minW);
  if (item.minH !== undefined) node.setMinHeight(item.minH);
  if (item.maxW !== undefined) node.setMaxWidth(item.maxW);
  if (item.maxH !== undefined) node.setMaxHeight(item.maxH);
}

function setFlexItem(node: Node, item: FlexItemFields): void {
  if (item.grow !== undefined) node.setFlexGrow(item.grow);
  if (item.shrink !== undefined) node.setFlexShrink(item.shrink);
  if (item.basis !== undefined) node.setFlexBasis(item.basis);
  if (item.alignSelf !== undefined && item.alignSelf !== 'auto') node.setAlignSelf(ALIGN[item.alignSelf]);
}

/** Writes the boxes of `item`, laid out at (x, y), and of everything its node laid out. */
function writeBoxes(item: PlacedItem, node: Node, x: number, y: number, components: ComponentTable): void {
  const definition = item.kind === 'component-instance' ? components.get(item.componentName) : undefined;
  // An instance of an unknown component keeps its declared box.
  if (item.kind === 'component-instance' && !definition) return;
  item.computed = { x, y, w: node.getComputedWidth(), h: node.getComputedHeight() };
  if (item.kind === 'component-instance' && !definition?.shell) {
    placeExpansion(item, x, y, components);
    return;
  }
  laidOutChildren(item, components).forEach((child, index) => {
    const childNode = node.getChild(index);
    writeBoxes(child, childNode, x + childNode.getComputedLeft(), y + childNode.getComputedTop(), components);
  });
}

/**
 * Puts the contents of an instance without a shell at (x, y), moving them
 * only by what changed since the last pass so they are never moved twice,
 * then lays out the roots among them. Those roots are laid out on every pass,
 * like top-level ones: an edit of an enclosing block or instance can leave
 * their earlier boxes out of step with their positions.
 */
function placeExpansion(instance: ComponentInstance, x: number, y: number, components: ComponentTable): void {
  const wanted = { x: x - instance.x, y: y - instance.y };
  const done = shiftOf(instance.expanded);
  if (wanted.x !== done.x || wanted.y !== done.y) {
    shiftItems(instance.expanded, wanted.x - done.x, wanted.y - done.y, true);
    setShift(instance.expanded, wanted);
  }
  for (const item of instance.expanded) layoutRoot(item, components);
}
