// Body → editor document, block by block: the body is
// lexed into top-level Markdown tokens, each token becomes one top-level node
// (or a `rawBlock` holding its source when it would not come back as written),
// and every node remembers its source text for the minimal-diff writer.
import { DOMParser as PMDOMParser, type Fragment, type Node as PMNode } from '@tiptap/pm/model';
import type { Token, Tokens } from 'marked';
import { lexBody, markdown } from './markdown';
import { editorImageSrc } from './paths';
import type { BodySources, RoundTripContext } from './types';

export interface OpenedBody {
  doc: PMNode;
  sources: BodySources;
}

/** Inline HTML the editor represents: underline and line breaks. */
const KNOWN_INLINE_HTML = /^<\/?u>$|^<br\s*\/?>$/i;

/** True when the token holds inline HTML the editor would drop. */
function hasForeignHtml(token: Token): boolean {
  if (token.type === 'html') return !KNOWN_INLINE_HTML.test(token.raw.trim());
  const children = (token as Tokens.Generic).tokens as Token[] | undefined;
  if (children?.some(hasForeignHtml)) return true;
  if (token.type === 'list') return (token as Tokens.List).items.some(hasForeignHtml);
  if (token.type === 'table') {
    const table = token as Tokens.Table;
    return [table.header, ...table.rows].some((row) => row.some((cell) => cell.tokens.some(hasForeignHtml)));
  }
  return false;
}

/** Tokens that are always kept as source: HTML blocks and reference definitions. */
const RAW_TYPES = new Set(['html', 'def']);

/** Task list items in the form TipTap's task nodes parse. */
function markTaskLists(root: Element): boolean {
  let lossless = true;
  for (const input of Array.from(root.querySelectorAll('li input[type="checkbox"]'))) {
    const li = input.closest('li')!;
    li.setAttribute('data-type', 'taskItem');
    li.setAttribute('data-checked', input.hasAttribute('checked') ? 'true' : 'false');
    const next = input.nextSibling;
    if (next && next.nodeType === 3) next.textContent = (next.textContent ?? '').replace(/^ /, '');
    input.remove();
  }
  for (const li of Array.from(root.querySelectorAll('li[data-type="taskItem"]'))) {
    const list = li.parentElement!;
    if (list.getAttribute('data-type') === 'taskList') continue;
    // A task list is a bullet list whose items are all tasks.
    if (list.tagName !== 'UL' || Array.from(list.children).some((c) => c.getAttribute('data-type') !== 'taskItem')) lossless = false;
    else list.setAttribute('data-type', 'taskList');
  }
  return lossless;
}

/** Images shown from the docs tree through an asset URL; the path as written kept in `data-rel-src`. */
function markImages(root: Element, ctx: RoundTripContext): void {
  for (const img of Array.from(root.querySelectorAll('img'))) {
    const src = img.getAttribute('src') ?? '';
    const shown = editorImageSrc(src, ctx.projectRoot, ctx.relPath);
    if (shown === null) continue;
    img.setAttribute('data-rel-src', src);
    img.setAttribute('src', shown);
  }
}

const squash = (text: string) => text.replace(/\s+/g, '');

/** The text a node carries, atoms' attributes included. */
function nodeText(node: PMNode): string {
  let text = '';
  node.descendants((child) => {
    if (child.isText) text += child.text;
    else if (child.type.name === 'vimoraBlock') text += child.attrs.code;
    else if (child.type.name === 'conflictBlock') text += String(child.attrs.ours) + String(child.attrs.theirs);
    else if (child.type.name === 'rawBlock') text += child.attrs.source;
    return true;
  });
  if (node.type.name === 'vimoraBlock') text += node.attrs.code;
  else if (node.type.name === 'conflictBlock') text += String(node.attrs.ours) + String(node.attrs.theirs);
  return text;
}

function countImages(node: PMNode): number {
  let n = 0;
  node.descendants((child) => void (child.type.name === 'image' && n++));
  return n;
}

/** Offsets map from the body with "\r\n" made "\n" back to the body. */
function lineEndingMap(body: string): { text: string; original: (at: number) => number } {
  if (!body.includes('\r')) return { text: body, original: (at) => at };
  const map: number[] = [];
  let text = '';
  for (let i = 0; i < body.length; i++) {
    map.push(i);
    if (body[i] === '\r') {
      if (body[i + 1] === '\n') i++;
      text += '\n';
    } else text += body[i];
  }
  map.push(body.length);
  return { text, original: (at) => map[at]! };
}

/** The body of a page as the rich editor's document, with the source of each top-level block. */
export function openBody(body: string, ctx: RoundTripContext): OpenedBody {
  const { schema } = ctx;
  const doc = ctx.document ?? globalThis.document;
  const { text, original } = lineEndingMap(body);
  const eol = /^[^\n]*\r\n/.test(body) ? '\r\n' : '\n';
  const tokens = lexBody(text);

  // Blocks: [start, end) of each non-space token's text without its trailing newlines.
  interface Block { start: number; end: number; token: Token; raw: boolean }
  const blocks: Block[] = [];
  let at = 0;
  for (const token of tokens) {
    const start = at;
    at += token.raw.length;
    if (token.type === 'space') continue;
    const end = start + token.raw.replace(/\n+$/, '').length;
    if (end === start) continue;
    blocks.push({ start, end, token, raw: RAW_TYPES.has(token.type) || hasForeignHtml(token) });
  }
  if (at !== text.length || text.slice(0, at) !== tokens.map((t) => t.raw).join('')) {
    // The tokens do not cover the text exactly: keep the whole body as source.
    blocks.length = 0;
    const end = text.replace(/\s+$/, '').length;
    if (end > 0) blocks.push({ start: 0, end, token: tokens[0]!, raw: true });
  }

  // The convertible blocks' HTML, each block in its own wrapper, parsed in
  // batches: a DOM's child lists are slow when long (jsdom: quadratic).
  const parser = PMDOMParser.fromSchema(schema);
  const wrappers = new Map<number, Element>();
  const htmls = new Map<number, string>();
  const BATCH = 64;
  let batch: string[] = [];
  const flush = () => {
    if (!batch.length) return;
    const container = doc.createElement('div');
    container.innerHTML = batch.join('');
    for (let wrapper = container.firstElementChild; wrapper; wrapper = wrapper.nextElementSibling) {
      wrappers.set(Number(wrapper.getAttribute('data-rt')), wrapper);
    }
    batch = [];
  };
  blocks.forEach((block, i) => {
    if (block.raw) return;
    const html = markdown.parser([block.token]);
    htmls.set(i, html);
    batch.push(`<div data-rt="${i}">${html}</div>`);
    if (batch.length === BATCH) flush();
  });
  flush();

  const nodes: PMNode[] = [];
  const sources: BodySources = { index: new WeakMap(), nodes: [], raws: [], gaps: [], leading: '', eol };
  blocks.forEach((block, i) => {
    const source = body.slice(original(block.start), original(block.end));
    let node: PMNode | null = null;
    const wrapper = wrappers.get(i);
    if (wrapper) {
      // Selector queries only where the HTML has what they look for: they are slow in a DOM without a browser.
      const html = htmls.get(i)!;
      const hasInput = html.includes('<input');
      const images = html.split('<img').length - 1;
      const lossless = hasInput ? markTaskLists(wrapper) : true;
      if (images) markImages(wrapper, ctx);
      const parsed = parser.parse(wrapper);
      const only = parsed.childCount === 1 ? parsed.firstChild! : null;
      if (
        only &&
        lossless &&
        !(hasInput && wrapper.querySelector('input')) &&
        countImages(only) === images &&
        squash(nodeText(only)) === squash(wrapper.textContent ?? '')
      ) {
        node = only;
      }
    }
    node ??= schema.nodes.rawBlock!.create({ source: source.replace(/\r\n/g, '\n') });
    sources.index.set(node, i);
    sources.nodes.push(node);
    sources.raws.push(source);
    nodes.push(node);
  });
  sources.leading = blocks.length ? body.slice(0, original(blocks[0]!.start)) : body;
  blocks.forEach((block, i) => {
    const next = blocks[i + 1];
    sources.gaps.push(body.slice(original(block.end), next ? original(next.start) : body.length));
  });
  if (!nodes.length) nodes.push(schema.nodes.paragraph!.create());
  return { doc: schema.nodes.doc!.create(null, nodes), sources };
}

/**
 * The blocks of `opened` (another text opened for this page, such as a kept conflict side),
 * recorded in `into` so they are written back as that text. The body's ending stays its own.
 */
export function adoptBody(into: BodySources, opened: OpenedBody): Fragment {
  const from = opened.sources;
  const ending = into.gaps[into.gaps.length - 1] ?? '';
  from.nodes.forEach((node, i) => {
    into.index.set(node, into.nodes.length);
    into.nodes.push(node);
    into.raws.push(from.raws[i]!);
    into.gaps.push(from.gaps[i]!);
  });
  if (from.nodes.length) into.gaps[into.gaps.length - 1] = ending;
  return opened.doc.content;
}
