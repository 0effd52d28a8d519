// Undo and redo as whole texts: a wireframe's text is small, and restoring a
// snapshot by parsing it is simpler and safer than inverting each edit.

export const DEFAULT_HISTORY_LIMIT = 100;

export class History {
  private readonly undoStack: string[] = [];
  private readonly redoStack: string[] = [];
  private depth = 0;
  /** The text when the outermost open transaction began. */
  private start: string | undefined;
  readonly limit: number;

  constructor(limit = DEFAULT_HISTORY_LIMIT) {
    this.limit = Number.isFinite(limit) ? Math.max(1, Math.floor(limit)) : DEFAULT_HISTORY_LIMIT;
  }

  get canUndo(): boolean {
    return this.undoStack.length > 0;
  }

  get canRedo(): boolean {
    return this.redoStack.length > 0;
  }

  private record(previous: string): void {
    this.undoStack.push(previous);
    if (this.undoStack.length > this.limit) this.undoStack.shift();
    this.redoStack.length = 0;
  }

  /** Records the step from `previous` to `code`; a transaction records once, at its end. */
  push(code: string, previous: string): void {
    if (this.depth > 0 || previous === code) return;
    this.record(previous);
  }

  begin(code: string): void {
    if (this.depth === 0) this.start = code;
    this.depth++;
  }

  /**
   * Closes a transaction. True when it closed the outermost one and the text
   * differs from the text at its start, that is when a step was recorded.
   */
  commit(code: string): boolean {
    if (this.depth === 0) {
      const previous = this.start ?? code;
      this.push(code, previous);
      return previous !== code;
    }
    if (--this.depth > 0) return false;
    const start = this.start!;
    this.start = undefined;
    if (start === code) return false;
    this.record(start);
    return true;
  }

  undo(current: string): string | undefined {
    const previous = this.undoStack.pop();
    if (previous !== undefined) this.redoStack.push(current);
    return previous;
  }

  redo(current: string): string | undefined {
    const next = this.redoStack.pop();
    if (next !== undefined) this.undoStack.push(current);
    return next;
  }

  clear(): void {
    this.undoStack.length = 0;
    this.redoStack.length = 0;
    this.depth = 0;
    this.start = undefined;
  }
}
