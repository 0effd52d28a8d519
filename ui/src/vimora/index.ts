// The wireframe language: catalogue, document model, parser and writer, and
// the model's queries and edits.
export * from './catalogue';
export * from './vocabulary';
export * from './model';
export { VimoraParseError, ComponentMutationError } from './errors';
export { parseDocument, importedComponents, type ParseOptions } from './parse';
export { serializeDocument, type SerializeOptions } from './serialize';
export { readWireframeMeta, type WireframeMeta } from './meta';
export type { ComponentTable } from './expand';
export {
  findItem, findInItems, instances, countInstances, components,
  type PageLike, type ComponentInfo, type ImportedComponent,
} from './queries';
export {
  moveItem, resizeItem, addElement, removeItems, duplicateItems, setLabel, setAttr, reorder, MIN_SIZE,
  type ResizeEdge, type ZOrder,
} from './edits';
export {
  componentTable, createComponent, deleteComponent, instantiate, updateInstanceParams, promoteToComponent,
} from './componentEdits';
export { initYoga, applyFlexLayout, relayout, layoutRoot } from './layout';
