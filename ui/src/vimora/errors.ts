/** The one error the parser raises; `line` counts within the page or component body being read. */
export class VimoraParseError extends Error {
  override readonly name = 'VimoraParseError';
  readonly line?: number;
  readonly source?: string;

  constructor(message: string, line?: number, source?: string) {
    super(message);
    if (line !== undefined) this.line = line;
    if (source !== undefined) this.source = source;
  }
}

/** Raised by the component operations of the model. */
export class ComponentMutationError extends Error {
  override readonly name = 'ComponentMutationError';
}
