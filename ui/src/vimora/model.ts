// The in-memory wireframe document that the parser builds, the writer turns
// back into text and the editor changes. Field names are the wire names.
import type { Align, AlignSelf, Direction, Justify, Wrap } from './vocabulary';

export interface Box {
  x: number;
  y: number;
  w: number;
  h: number;
}

export type AttrValue = number | string;

/**
 * A string-keyed table. The parser creates them without a prototype and
 * every access goes through `./dict`, so keys like `__proto__` stay data.
 */
export type Dict<T> = Record<string, T>;

/** Fields of an item laid out by an enclosing row or column. */
export interface FlexItemFields {
  grow?: number;
  shrink?: number;
  basis?: number | 'auto';
  alignSelf?: AlignSelf;
  minW?: number;
  minH?: number;
  maxW?: number;
  maxH?: number;
}

/** How a container lays out its children. */
export interface ContainerLayout {
  direction: Direction;
  padding: number;
  gap: number;
  justify: Justify;
  align: Align;
  wrap: Wrap;
}

// The layout fields are set only when written on the element: it then lays out its children.
export interface PrimitiveElement extends FlexItemFields, Partial<ContainerLayout> {
  kind?: undefined;
  id: string;
  /** A catalogue type. */
  type: string;
  x: number;
  y: number;
  /** 0 means not sized. */
  w: number;
  h: number;
  label: string;
  note?: string;
  attrs: Dict<AttrValue>;
  children?: VimoraItem[];
  computed?: Box;
}

export interface FlexContainer extends FlexItemFields, ContainerLayout {
  kind: 'flex-container';
  id: string;
  x: number;
  y: number;
  w: number | 'auto';
  h: number | 'auto';
  children: VimoraItem[];
  computed?: Box;
}

export interface ComponentInstance extends FlexItemFields {
  kind: 'component-instance';
  id: string;
  componentName: string;
  x: number;
  y: number;
  w: number | 'auto';
  h: number | 'auto';
  params: Dict<string>;
  /** The definition's body placed, substituted and re-identified for this instance. */
  expanded: VimoraItem[];
  /** Call-site content per slot name; the default slot's key is "". */
  slots?: Dict<VimoraItem[]>;
  computed?: Box;
}

/** Where a call site's content goes; only inside a component body. */
export interface SlotMarker {
  kind: 'slot';
  name?: string;
}

export type VimoraItem = PrimitiveElement | FlexContainer | ComponentInstance | SlotMarker;

export interface Arrow {
  id: string;
  from: string;
  to: string;
  label?: string;
}

/** What a component body holds: items and the arrows written among them. */
export type BodyEntry = VimoraItem | Arrow;

export type ComponentShell = ContainerLayout;

export interface ComponentDefaults extends FlexItemFields {
  w?: number | 'auto';
  h?: number | 'auto';
}

export interface ComponentDefinition {
  name: string;
  params: string[];
  /** Positions are relative to the instance's top-left corner. */
  body: BodyEntry[];
  /** When set, the body is laid out as one flex container of the instance's size. */
  shell?: ComponentShell;
  defaults?: ComponentDefaults;
}

export interface VimoraPage {
  id: string;
  name: string;
  /** Later items are drawn above earlier ones. */
  elements: VimoraItem[];
  arrows: Arrow[];
}

export interface VimoraDocument {
  pages: VimoraPage[];
  /** The definitions written in this document, not the imported ones. */
  components: ComponentDefinition[];
}

export const isArrow = (entry: BodyEntry): entry is Arrow => !('kind' in entry) && !('type' in entry);
export const isPrimitive = (entry: BodyEntry): entry is PrimitiveElement => !('kind' in entry && entry.kind) && 'type' in entry;

/** An item that carries an id and a place on the canvas. */
export type PlacedItem = PrimitiveElement | FlexContainer | ComponentInstance;
export const isPlaced = (entry: BodyEntry): entry is PlacedItem =>
  isPrimitive(entry) || ('kind' in entry && (entry.kind === 'flex-container' || entry.kind === 'component-instance'));

/** The computed box when layout set one, else the declared one with "auto" as 0. */
export function boxOf(item: PlacedItem): Box {
  if (item.computed) return item.computed;
  const size = (v: number | 'auto') => (typeof v === 'number' ? v : 0);
  return { x: item.x, y: item.y, w: size(item.w), h: size(item.h) };
}
