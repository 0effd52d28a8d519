// The interactive wireframe editor's logic, loaded apart from the read view.
export {
  VimoraEditorController, EDIT_PAGE_PREFIX, READONLY_MESSAGE,
  type VimoraEditorOptions, type VimoraEditorEvents, type VimoraEditorEvent, type VimoraEditorParseError,
  type SelectMode, type CommitOptions, type EditorRenderOptions,
} from './controller';
export { hitTestTop, hitTestLeaf, selectionBox, hitHandle, itemsInRect, HANDLE_REACH } from './hitTest';
export { VimoraEditElement, defineVimoraEdit, EDIT_TAG } from './element';
export { activeEditor, onActiveEditor, setActiveEditor } from './activeEditor';
export { ELEMENT_TYPE_MIME } from './interaction';
export { openComponentDefinition, type GoToDefinitionDetail } from './openDefinition';
