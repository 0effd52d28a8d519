// The wireframe language: catalogue, document model, parser and writer.
export * from './catalogue';
export * from './vocabulary';
export * from './model';
export { VimoraParseError, ComponentMutationError } from './errors';
export { parseDocument, type ParseOptions } from './parse';
export { serializeDocument, type SerializeOptions } from './serialize';
export { readWireframeMeta, type WireframeMeta } from './meta';
