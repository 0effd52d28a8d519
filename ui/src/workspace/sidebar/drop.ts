// Drag and drop of pages in the tree: where a drop lands and what it asks of `move_doc`.
import type { DocEntry } from '../../platform/types';
import { containerPath, isAncestor } from './tree';

export type DropZone = 'above' | 'into' | 'below';

/** Folders take drops only "into"; a page row splits into quarters: above, into (the middle half), below. */
export function dropZone(target: DocEntry, offsetY: number, rowHeight: number): DropZone {
  if (target.is_dir) return 'into';
  if (offsetY < rowHeight / 4) return 'above';
  if (offsetY > (rowHeight * 3) / 4) return 'below';
  return 'into';
}

/** A page may not be dropped on itself or inside its own descendants. */
export function dropRefused(dragged: DocEntry, target: DocEntry, byId: ReadonlyMap<string, DocEntry>): boolean {
  return dragged.id === target.id || isAncestor(dragged.id, target, byId);
}

export interface MoveRequest {
  srcRel: string;
  destParentRel: string;
  destPosition: number;
}

/** The `move_doc` arguments for dropping `dragged` on `target` in `zone`; positions count pages only. */
export function moveRequest(docs: readonly DocEntry[], dragged: DocEntry, target: DocEntry, zone: DropZone): MoveRequest {
  if (zone === 'into') {
    const position = docs.filter((d) => d.parent_id === target.id && !d.is_dir).length;
    return { srcRel: dragged.rel_path, destParentRel: containerPath(target), destPosition: position };
  }
  const siblings = docs.filter((d) => d.parent_id === target.parent_id && !d.is_dir);
  let position = siblings.findIndex((d) => d.id === target.id) + (zone === 'below' ? 1 : 0);
  const from = siblings.findIndex((d) => d.id === dragged.id);
  if (from >= 0 && from < position) position -= 1;
  const parent = target.parent_id === null ? undefined : docs.find((d) => d.id === target.parent_id);
  return {
    srcRel: dragged.rel_path,
    destParentRel: parent ? containerPath(parent) : '',
    destPosition: Math.max(0, position),
  };
}
