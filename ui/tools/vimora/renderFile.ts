// The headless renderer: a file's wireframe drawn to a PNG with the
// application's own layout and drawings, on a Node canvas.
import { render } from '../../src/vimora/render/render';
import { canvasSize, pageNamed, prepareWireframe } from '../../src/vimora/render/prepare';
import { nodeCanvas, nodePaths } from './nodeCanvas';

export interface RenderRequest {
  /** Wireframe text: a page's fences, or a plain wireframe file. */
  text: string;
  imports: readonly string[];
  /** An index or a page's name; the first page otherwise. */
  page?: string;
  width: number;
  height: number;
  fitContent: boolean;
}

/** Raises `VimoraParseError` for text that does not parse. */
export async function renderPng(request: RenderRequest): Promise<{ png: Buffer; width: number; height: number }> {
  const document = await prepareWireframe(request.text, request.imports);
  const page = pageNamed(document, request.page);
  const size = canvasSize(page, request);
  const canvas = nodeCanvas(size.width, size.height);
  render(canvas, document, { ...size, page: page?.id, ...nodePaths });
  return { png: canvas.toBuffer('image/png'), ...size };
}
