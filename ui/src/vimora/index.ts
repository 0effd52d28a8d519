// The wireframe language: catalogue, document model, parser and writer.
export * from './catalogue';
export * from './vocabulary';
export * from './model';
export { readWireframeMeta, type WireframeMeta } from './meta';
