// The wireframe editor without its element: the document, the selection, the
// page shown, undo and redo, and the operations the pointer, the keyboard and
// the panels call. Every edit changes the model and the text that leaves the
// editor is the model written out again.
import * as componentEdits from '../componentEdits';
import * as edits from '../edits';
import { ComponentMutationError, VimoraParseError } from '../errors';
import { relayout, relayoutRoots } from '../layout';
import type {
  AttrValue, BodyEntry, Box, ComponentDefinition, ComponentInstance, PlacedItem, VimoraDocument, VimoraItem, VimoraPage,
} from '../model';
import { boxOf, isPlaced } from '../model';
import { importedComponents, parseDocument } from '../parse';
import * as queries from '../queries';
import { isRawText } from '../render/prepare';
import { render, type CanvasLike, type RenderOptions } from '../render/render';
import { serializeDocument } from '../serialize';
import { History } from './history';
import * as hit from './hitTest';

export interface VimoraEditorOptions {
  code?: string;
  /** An index, or a page's id or name. */
  page?: number | string;
  readonly?: boolean;
  /** Texts whose component definitions the wireframe may use, as wireframe fences. */
  imports?: string | null;
  historyLimit?: number;
}

export interface VimoraEditorEvents {
  change: { code: string; doc: VimoraDocument };
  select: { ids: string[] };
  page: { pageId: string };
  error: { message: string };
}

export type VimoraEditorEvent = keyof VimoraEditorEvents;

/** Why the text could not be opened for editing. */
export interface VimoraEditorParseError {
  message: string;
  line?: number;
}

export type SelectMode = 'replace' | 'add' | 'toggle';

export interface CommitOptions {
  /** False for the steps of a drag, which a transaction records as one. */
  commit?: boolean;
}

export type EditorRenderOptions = Pick<RenderOptions, 'zoom' | 'grid' | 'random' | 'makePath'>;

export const EDIT_PAGE_PREFIX = '__edit__';
export const READONLY_MESSAGE = 'editor is readonly';

/**
 * The page that stands in for the current one while a definition is edited.
 * Its element list is the body list itself, so editing the page edits the
 * definition; the body's arrows stay in that list, where drawing and layout
 * pass over them.
 */
const editPageFor = (definition: ComponentDefinition): VimoraPage => ({
  id: EDIT_PAGE_PREFIX + definition.name,
  name: `Editing: ${definition.name}`,
  elements: definition.body as VimoraItem[],
  arrows: [],
});

const emptyDocument = (): VimoraDocument => ({ pages: [{ id: 'p0', name: 'Page 1', elements: [], arrows: [] }], components: [] });

const sameSet = (a: ReadonlySet<string>, b: ReadonlySet<string>) => a.size === b.size && [...a].every((id) => b.has(id));

type Handlers = { [K in VimoraEditorEvent]: Set<(detail: VimoraEditorEvents[K]) => void> };

export class VimoraEditorController {
  private document: VimoraDocument = emptyDocument();
  private pageId = 'p0';
  private editing: { name: string; page: VimoraPage } | undefined;
  private selected = new Set<string>();
  private readonlyFlag: boolean;
  private importsText: string | undefined;
  private imported: ComponentDefinition[] = [];
  private readonly history: History;
  private cachedCode: string | undefined;
  /**
   * The text as given and the document's text right after reading it: while
   * the document still writes out the same, the given text (with its comments
   * and formatting) is the code.
   */
  private loaded = { text: '', serial: serializeDocument(this.document) };
  private problem: VimoraEditorParseError | undefined;
  private readonly handlers: Handlers = { change: new Set(), select: new Set(), page: new Set(), error: new Set() };

  /** Text that does not parse is opened read-only and kept as it is (see `parseError`). */
  constructor(options: VimoraEditorOptions = {}) {
    this.readonlyFlag = options.readonly ?? false;
    this.importsText = options.imports || undefined;
    this.history = new History(options.historyLimit);
    this.setCode(options.code ?? '', { keepUnparsed: true });
    const page = options.page === undefined ? undefined : this.findPage(options.page);
    if (page) this.pageId = page.id;
  }

  // Reading

  get code(): string {
    if (this.cachedCode === undefined) {
      const serial = serializeDocument(this.document);
      this.cachedCode = serial === this.loaded.serial ? this.loaded.text : serial;
    }
    return this.cachedCode;
  }

  get doc(): VimoraDocument {
    return this.document;
  }

  get imports(): string | undefined {
    return this.importsText;
  }

  /** Read-only when asked to be, and while the text could not be parsed. */
  get readonly(): boolean {
    return this.readonlyFlag || this.problem !== undefined;
  }

  setReadonly(flag: boolean): void {
    this.readonlyFlag = flag;
  }

  /** The error of the text that could not be opened; none once a text parsed. */
  get parseError(): VimoraEditorParseError | undefined {
    return this.problem;
  }

  get selection(): string[] {
    return [...this.selected];
  }

  /** The document page open, also while a component body stands in for it. */
  get currentPageId(): string {
    return this.pageId;
  }

  /** The page shown and edited: the component's edit page while one is edited. */
  get currentPage(): VimoraPage {
    return this.editing?.page ?? this.findPage(this.pageId) ?? this.document.pages[0]!;
  }

  get editingComponent(): string | undefined {
    return this.editing?.name;
  }

  get canUndo(): boolean {
    return this.history.canUndo;
  }

  get canRedo(): boolean {
    return this.history.canRedo;
  }

  on<K extends VimoraEditorEvent>(event: K, handler: (detail: VimoraEditorEvents[K]) => void): () => void {
    const handlers: Set<(detail: VimoraEditorEvents[K]) => void> = this.handlers[event];
    handlers.add(handler);
    return () => {
      handlers.delete(handler);
    };
  }

  private emit<K extends VimoraEditorEvent>(event: K, detail: VimoraEditorEvents[K]): void {
    const handlers: Set<(detail: VimoraEditorEvents[K]) => void> = this.handlers[event];
    for (const handler of [...handlers]) handler(detail);
  }

  // Loading

  private parse(text: string): VimoraDocument {
    return parseDocument(text, { raw: isRawText(text, this.importsText), imports: this.importsText });
  }

  private importedFor(document: VimoraDocument): ComponentDefinition[] {
    if (this.importsText === undefined) return [];
    try {
      return importedComponents(this.importsText, document.components);
    } catch {
      return [];
    }
  }

  private table() {
    return componentEdits.componentTable(this.document, this.imported);
  }

  private findPage(page: number | string): VimoraPage | undefined {
    const { pages } = this.document;
    return typeof page === 'number' ? pages[page] : pages.find((p) => p.id === page || p.name === page);
  }

  /**
   * Replaces the document with one read from text (the view of it is kept
   * where it still applies: the page, the definition edited, the selected
   * ids) and lays it out. Reports what of the view changed.
   */
  private adopt(document: VimoraDocument): { pageChanged: boolean; selectionChanged: boolean } {
    this.document = document;
    this.imported = this.importedFor(document);
    this.cachedCode = undefined;
    let pageChanged = false;
    if (!this.findPage(this.pageId)) {
      this.pageId = document.pages[0]!.id;
      pageChanged = !this.editing;
    }
    if (this.editing) {
      const definition = document.components.find((d) => d.name === this.editing!.name);
      this.editing = definition && { name: definition.name, page: editPageFor(definition) };
      pageChanged ||= !this.editing;
    }
    const shown = this.currentPage.elements;
    const kept = new Set([...this.selected].filter((id) => queries.findInItems(shown, id)));
    const selectionChanged = !sameSet(kept, this.selected);
    this.selected = kept;
    this.relayout();
    return { pageChanged, selectionChanged };
  }

  /** Makes `text` the given text of a freshly read document. */
  private load(text: string, document: VimoraDocument): void {
    this.problem = undefined;
    this.adopt(document);
    this.loaded = { text, serial: serializeDocument(document) };
    this.history.clear();
  }

  /** Keeps text that does not parse, read-only over an empty document, so nothing can overwrite it. */
  private openUnparsed(text: string, error: VimoraParseError): void {
    this.editing = undefined;
    this.selected.clear();
    this.load(text, emptyDocument());
    this.problem = { message: error.message, ...(error.line !== undefined ? { line: error.line } : {}) };
  }

  /**
   * Opens new text: selection emptied, component editing left, history
   * cleared, all without events. A parse error is raised and changes
   * nothing, unless `keepUnparsed` asks to keep the text read-only instead.
   */
  setCode(text: string, options: { keepUnparsed?: boolean } = {}): void {
    let document: VimoraDocument;
    try {
      document = this.parse(text);
    } catch (error) {
      if (!(error instanceof VimoraParseError) || !options.keepUnparsed) throw error;
      this.openUnparsed(text, error);
      return;
    }
    this.editing = undefined;
    this.selected.clear();
    this.load(text, document);
  }

  /** Reads the current text again with other imports; text that no longer parses is kept read-only. */
  setImports(text: string | null | undefined): void {
    const imports = text || undefined;
    if (imports === this.importsText) return;
    const code = this.code;
    this.importsText = imports;
    let document: VimoraDocument;
    try {
      document = this.parse(code);
    } catch (error) {
      if (!(error instanceof VimoraParseError)) throw error;
      const wasEditing = this.editing !== undefined;
      const hadSelection = this.selected.size > 0;
      this.openUnparsed(code, error);
      if (wasEditing) this.emit('page', { pageId: this.pageId });
      if (hadSelection) this.emit('select', { ids: [] });
      return;
    }
    this.problem = undefined;
    const { pageChanged, selectionChanged } = this.adopt(document);
    this.loaded = { text: code, serial: serializeDocument(document) };
    this.history.clear();
    if (pageChanged) this.emit('page', { pageId: this.currentPage.id });
    if (selectionChanged) this.emit('select', { ids: this.selection });
  }

  // Selection and pages

  private setSelection(next: Set<string>): void {
    if (sameSet(next, this.selected)) return;
    this.selected = next;
    this.emit('select', { ids: this.selection });
  }

  select(ids: readonly string[], mode: SelectMode = 'replace'): void {
    if (mode === 'replace') return this.setSelection(new Set(ids));
    const next = new Set(this.selected);
    for (const id of ids) {
      if (mode === 'add' || !next.has(id)) next.add(id);
      else next.delete(id);
    }
    this.setSelection(next);
  }

  clearSelection(): void {
    this.setSelection(new Set());
  }

  /**
   * Selects the next (or previous) top-level item after the selection,
   * wrapping around unless `wrap` is false; returns whether it moved on.
   */
  selectNext(direction: 1 | -1, { wrap = true }: { wrap?: boolean } = {}): boolean {
    const ids = this.currentPage.elements.filter(isPlaced).map((item) => item.id);
    const positions = ids.map((id, i) => (this.selected.has(id) ? i : -1)).filter((i) => i >= 0);
    const from = direction === 1 ? (positions.at(-1) ?? -1) : (positions[0] ?? ids.length);
    const next = from + direction;
    if (ids.length === 0 || (!wrap && (next < 0 || next >= ids.length))) return false;
    this.setSelection(new Set([ids[(next + ids.length) % ids.length]!]));
    return true;
  }

  /** Opens another page of the document, leaving component editing. */
  setPage(page: number | string): void {
    const target = this.findPage(page);
    if (!target || (target.id === this.pageId && !this.editing)) return;
    this.editing = undefined;
    this.pageId = target.id;
    this.selected.clear();
    this.relayout();
    this.emit('page', { pageId: target.id });
    this.emit('select', { ids: [] });
  }

  // Editing

  relayout(): void {
    const pages = this.editing ? [...this.document.pages, this.editing.page] : this.document.pages;
    relayout({ pages, components: this.document.components }, this.table());
  }

  /**
   * Applies one change of the model: lays the document out (only the items
   * in `roots` when the change touched nothing else; or, for changes that
   * need expansions rebuilt, reads it again from its text), and when
   * committing records the step and announces it, but only when the text
   * changed. Nothing happens while read-only.
   */
  private edit(
    change: () => boolean,
    { commit = true, rederive = false, roots }: CommitOptions & { rederive?: boolean; roots?: ReadonlySet<PlacedItem> } = {},
  ): boolean {
    if (this.readonly) return false;
    const before = commit || rederive ? this.code : undefined;
    if (!change()) return false;
    if (rederive) this.rederive(before!);
    else {
      this.cachedCode = undefined;
      if (roots) relayoutRoots(roots, this.table());
      else this.relayout();
    }
    if (commit) this.record(before!);
    return true;
  }

  /** Reads the document again from its own text; when that fails, goes back to `before`. */
  private rederive(before: string): void {
    let document: VimoraDocument;
    try {
      document = this.parse(serializeDocument(this.document));
    } catch (error) {
      this.adopt(this.parse(before));
      throw error;
    }
    this.adopt(document);
  }

  private record(before: string): void {
    const code = this.code;
    if (code === before) return;
    this.history.push(code, before);
    this.emit('change', { code, doc: this.document });
  }

  /** A top-level item of the page shown; a nested one is reported when an operation named by `verb` wanted it. */
  private topLevel(id: string, verb?: 'move' | 'resize'): PlacedItem | undefined {
    const { elements } = this.currentPage;
    const item = elements.find((e): e is PlacedItem => isPlaced(e) && e.id === id);
    if (!item && verb && queries.findInItems(elements, id)) this.emit('error', { message: `Cannot ${verb} nested item ${id}` });
    return item;
  }

  // Every top-level item is laid out on its own: a move or a resize lays out again only the items it changed.

  move(ids: readonly string[], dx: number, dy: number, options: CommitOptions = {}): boolean {
    const moved = new Set<PlacedItem>();
    return this.edit(() => {
      for (const id of ids) {
        const item = this.topLevel(id, 'move');
        if (item && edits.moveItem(item, dx, dy)) moved.add(item);
      }
      return moved.size > 0;
    }, { ...options, roots: moved });
  }

  resize(id: string, edge: edits.ResizeEdge, dx: number, dy: number, originBox: Box, options: CommitOptions = {}): boolean {
    const resized = new Set<PlacedItem>();
    return this.edit(() => {
      const item = this.topLevel(id, 'resize');
      if (item === undefined || !edits.resizeItem(item, edge, dx, dy, originBox)) return false;
      resized.add(item);
      return true;
    }, { ...options, roots: resized });
  }

  boxOf(id: string): Box | undefined {
    const item = this.topLevel(id);
    return item && boxOf(item);
  }

  findItem(id: string): PlacedItem | undefined {
    return queries.findItem([this.currentPage], id);
  }

  setLabel(id: string, text: string): boolean {
    return this.edit(() => edits.setLabel([this.currentPage], id, text));
  }

  /** Sets an attribute of a primitive or a parameter of an instance; no value removes it. */
  setAttr(id: string, key: string, value?: AttrValue): boolean {
    return this.edit(() => edits.setAttr([this.currentPage], id, key, value));
  }

  /** Adds an element on the page named (the page shown otherwise); returns its id. */
  addElement(
    type: string,
    x: number,
    y: number,
    options: { page?: number | string; w?: number; h?: number; label?: string } = {},
  ): string | undefined {
    const { page, ...size } = options;
    const target = page === undefined ? this.currentPage : this.findPage(page);
    let id: string | undefined;
    if (target) this.edit(() => (id = edits.addElement(target, type, x, y, size)) !== undefined);
    return id;
  }

  /** Removes top-level items of the page shown with their arrows; returns how many went. */
  removeItems(ids: readonly string[]): number {
    let removed = 0;
    this.edit(() => (removed = edits.removeItems([this.currentPage], ids)) > 0);
    if (removed > 0) {
      for (const id of ids) this.selected.delete(id);
      this.emit('select', { ids: this.selection });
    }
    return removed;
  }

  private reorder(ids: readonly string[], how: edits.ZOrder): boolean {
    return this.edit(() => edits.reorder([this.currentPage], ids, how));
  }

  bringToFront(ids: readonly string[] = this.selection): boolean {
    return this.reorder(ids, 'front');
  }

  sendToBack(ids: readonly string[] = this.selection): boolean {
    return this.reorder(ids, 'back');
  }

  bringForward(ids: readonly string[] = this.selection): boolean {
    return this.reorder(ids, 'forward');
  }

  sendBackward(ids: readonly string[] = this.selection): boolean {
    return this.reorder(ids, 'backward');
  }

  /** Copies the listed primitives; the copies become the selection. */
  duplicateItems(ids: readonly string[] = this.selection): string[] {
    let copies: string[] = [];
    this.edit(() => (copies = edits.duplicateItems(this.currentPage, ids)).length > 0);
    if (copies.length > 0) this.setSelection(new Set(copies));
    return copies;
  }

  // Components

  components(): queries.ComponentInfo[] {
    return queries.components(this.document, this.currentPage, this.imported.map((definition) => ({ definition })));
  }

  instances(name?: string): ComponentInstance[] {
    return queries.instances(this.currentPage, name);
  }

  createComponent(request: { name: string; params?: readonly string[]; body?: BodyEntry[] }): ComponentDefinition {
    if (this.readonly) throw new Error(READONLY_MESSAGE);
    let definition!: ComponentDefinition;
    this.edit(() => {
      definition = componentEdits.createComponent(this.document, request);
      return true;
    });
    return definition;
  }

  /** Deletes a local definition (its instances too when asked); the model's refusals are raised. */
  deleteComponent(name: string, options: { deleteInstances?: boolean } = {}): boolean {
    if (this.editing?.name === name) {
      if (!this.readonly) this.emit('error', { message: `Cannot delete component "${name}" while editing it` });
      return false;
    }
    const deleted = this.edit(() =>
      componentEdits.deleteComponent(this.document, name, { ...options, imported: this.imported }),
    );
    if (deleted) {
      const shown = this.currentPage.elements;
      this.selected = new Set([...this.selected].filter((id) => queries.findInItems(shown, id)));
      this.emit('select', { ids: this.selection });
    }
    return deleted;
  }

  /** Adds an instance of a local component on the page shown; a refusal is reported as an "error" event. */
  addInstance(name: string, x: number, y: number, size: { w?: number; h?: number } = {}): string | undefined {
    if (this.readonly) return undefined;
    if (this.editing) {
      this.emit('error', { message: 'Cannot add an instance while editing a component body' });
      return undefined;
    }
    let id: string | undefined;
    try {
      this.edit(() => {
        id = componentEdits.instantiate(this.document, this.currentPage, name, x, y, size);
        return true;
      }, { rederive: true });
    } catch (error) {
      if (!(error instanceof ComponentMutationError || error instanceof VimoraParseError)) throw error;
      this.emit('error', { message: error.message });
      return undefined;
    }
    return id;
  }

  updateInstanceParams(id: string, params: Readonly<Record<string, string>>): boolean {
    return this.edit(() => componentEdits.updateInstanceParams([this.currentPage], id, params, this.table()));
  }

  /** Turns top-level items into a component and one instance of it, which becomes the selection. */
  promoteToComponent(request: { ids: readonly string[]; name: string; params?: readonly string[] }): {
    instanceId: string;
    componentName: string;
  } {
    if (this.readonly) throw new Error(READONLY_MESSAGE);
    if (this.editing) throw new ComponentMutationError('Cannot promote to component while editing a component body');
    let result!: { instanceId: string; componentName: string };
    this.edit(() => {
      result = componentEdits.promoteToComponent(this.document, this.currentPage, request, { imports: this.importsText });
      return true;
    }, { rederive: true });
    const first = queries.instances(this.currentPage, result.componentName)[0];
    this.selected = new Set(first ? [first.id] : []);
    this.emit('select', { ids: this.selection });
    return result;
  }

  enterComponentEditMode(name: string): void {
    if (this.readonly || this.editing?.name === name) return;
    const definition = this.document.components.find((d) => d.name === name);
    if (!definition) {
      this.emit('error', { message: `Cannot edit unknown or imported component "${name}"` });
      return;
    }
    this.editing = { name, page: editPageFor(definition) };
    this.selected.clear();
    this.relayout();
    this.emit('select', { ids: [] });
    this.emit('page', { pageId: this.editing.page.id });
  }

  exitComponentEditMode(): void {
    if (!this.editing) return;
    this.editing = undefined;
    this.selected.clear();
    // The instances were expanded from the body as it was: read them again from the text.
    this.adopt(this.parse(this.code));
    this.emit('select', { ids: [] });
    this.emit('page', { pageId: this.pageId });
  }

  // History

  private applySnapshot(text: string): void {
    const { pageChanged } = this.adopt(this.parse(text));
    this.cachedCode = text;
    if (pageChanged) this.emit('page', { pageId: this.currentPage.id });
    this.emit('select', { ids: this.selection });
    this.emit('change', { code: text, doc: this.document });
  }

  undo(): boolean {
    const text = this.readonly ? undefined : this.history.undo(this.code);
    if (text !== undefined) this.applySnapshot(text);
    return text !== undefined;
  }

  redo(): boolean {
    const text = this.readonly ? undefined : this.history.redo(this.code);
    if (text !== undefined) this.applySnapshot(text);
    return text !== undefined;
  }

  beginTransaction(): void {
    this.history.begin(this.code);
  }

  /** Ends a transaction; "change" is emitted only when it changed the text. */
  commitTransaction(): void {
    const code = this.code;
    if (this.history.commit(code)) this.emit('change', { code, doc: this.document });
  }

  // Hit testing, on the page shown, in document coordinates

  hitTestTop(x: number, y: number): PlacedItem | undefined {
    return hit.hitTestTop(this.currentPage, x, y);
  }

  hitTestLeaf(x: number, y: number): PlacedItem | undefined {
    return hit.hitTestLeaf(this.currentPage, x, y);
  }

  selectionBox(): Box | undefined {
    return hit.selectionBox(this.currentPage, this.selected);
  }

  hitHandle(x: number, y: number): edits.ResizeEdge | undefined {
    return hit.hitHandle(this.selectionBox(), x, y);
  }

  itemsInRect(rect: Box): string[] {
    return hit.itemsInRect(this.currentPage, rect);
  }

  // Drawing

  /** Draws the page shown with the selection. */
  render(canvas: CanvasLike, width: number, height: number, options: EditorRenderOptions = {}): void {
    const page = this.currentPage;
    const document = this.editing ? { pages: [page], components: this.document.components } : this.document;
    render(canvas, document, { ...options, width, height, page: page.id, selectedIds: this.selected, rememberReaches: true });
  }
}
