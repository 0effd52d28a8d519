// Editor document → body, block by block: a top-level node that is still the object `openBody`
// made is written back as its source text; only new or changed nodes go
// through the writing rules (Turndown, with the application's rules first).
import { DOMSerializer, type Node as PMNode } from '@tiptap/pm/model';
import TurndownService from 'turndown';
import { treePathFrom } from '../../read-view/links';
import { assetUrlDocPath } from './paths';
import type { BodySources, RoundTripContext } from './types';

type TNode = TurndownService.Node;

const trimNewlines = (text: string) => text.replace(/^\n+/, '').replace(/\n+$/, '');

/** A link or image destination: `<`, `>`, `(`, `)` backslash-escaped; with a space, in angle brackets. */
export function linkDestination(href: string): string {
  const escaped = href.replace(/([<>()])/g, '\\$1');
  return escaped.includes(' ') ? `<${escaped}>` : escaped;
}

const linkTitle = (title: string | null) => (title ? ` "${title.replace(/"/g, '\\"')}"` : '');

/** Inline code: more backticks than the longest run inside, padded when it starts or ends with one. */
export function inlineCode(text: string): string {
  if (!text) return '';
  const longest = Math.max(0, ...(text.match(/`+/g) ?? []).map((run) => run.length));
  const fence = '`'.repeat(longest + 1);
  const pad = text.startsWith('`') || text.endsWith('`') ? ' ' : '';
  return fence + pad + text + pad + fence;
}

/** A fenced code block: three backticks, more when a line of the code starts with that many. */
export function codeFence(code: string, info: string): string {
  let fence = '```';
  while (new RegExp(`^${fence}`, 'm').test(code)) fence += '`';
  return `${fence}${info}\n${code}\n${fence}`;
}

export const vimoraFence = (name: string | null, code: string) =>
  codeFence(code.replace(/\n+$/, ''), name ? `vimora:${name}` : 'vimora').replace(/^`+/, '```').replace(/`+$/, '```');

export const conflictHunk = (ours: string, theirs: string) =>
  ['<<<<<<<', ...(ours === '' ? [] : [ours]), '=======', ...(theirs === '' ? [] : [theirs]), '>>>>>>>'].join('\n');

/** The text of a carrier element with one trailing newline removed. */
const carrierText = (el: Element | null) => (el?.textContent ?? '').replace(/\n$/, '');

/** The path an image is written with. */
export function imagePath(src: string, relSrc: string | null, ctx: RoundTripContext): string {
  if (relSrc) return relSrc;
  // An image still uploading keeps its temporary address: the workspace puts the stored
  // path in its place when the upload ends, and never saves a page that still has one.
  if (src.startsWith('blob:')) return src;
  const docPath = assetUrlDocPath(src, ctx.projectRoot);
  return docPath === null ? src : treePathFrom(ctx.relPath, docPath);
}

/** Separate first paragraph and what follows by one newline when the item has no other paragraph (a tight item). */
function itemContent(content: string, node: Element, indent: number): string {
  let text = trimNewlines(content);
  const body = node.getAttribute('data-type') === 'taskItem' ? (node.querySelector(':scope > div') ?? node) : node;
  const children = Array.from(body.children);
  if (children[0]?.nodeName === 'P' && children.filter((c) => c.nodeName === 'P').length === 1) text = text.replace(/\n{2,}/, '\n');
  const pad = ' '.repeat(indent);
  return text
    .split('\n')
    .map((line, i) => (i === 0 || line === '' ? line : pad + line))
    .join('\n');
}

function createTurndown(ctx: RoundTripContext): TurndownService {
  const td = new TurndownService({
    headingStyle: 'atx',
    bulletListMarker: '-',
    codeBlockStyle: 'fenced',
    fence: '```',
    emDelimiter: '*',
    strongDelimiter: '**',
    linkStyle: 'inlined',
  });
  const el = (node: TNode) => node as unknown as HTMLElement;
  // Added rules are tried before the converter's own, the last added first: general rules come first here.
  td.addRule('underline', { filter: ['u'], replacement: (c) => (c ? `<u>${c}</u>` : '') });
  td.addRule('strikethrough', { filter: ['s', 'del', 'strike'] as never, replacement: (c) => (c ? `~~${c}~~` : '') });
  td.addRule('inlineCode', {
    filter: (node) => node.nodeName === 'CODE' && node.parentNode?.nodeName !== 'PRE',
    replacement: (_c, node) => inlineCode(node.textContent ?? ''),
  });
  td.addRule('link', {
    filter: (node) => node.nodeName === 'A' && !!el(node).getAttribute('href'),
    replacement: (content, node) => `[${content}](${linkDestination(el(node).getAttribute('href')!)}${linkTitle(el(node).getAttribute('title'))})`,
  });
  td.addRule('image', {
    filter: 'img',
    replacement: (_c, node) => {
      const img = el(node);
      const path = imagePath(img.getAttribute('src') ?? '', img.getAttribute('data-rel-src'), ctx);
      if (path === null) return '';
      const alt = (img.getAttribute('alt') ?? '').replace(/(\n+\s*)+/g, '\n').replace(/([[\]\\])/g, '\\$1');
      return `![${alt}](${linkDestination(path)}${linkTitle(img.getAttribute('title'))})`;
    },
  });
  td.addRule('codeBlock', {
    filter: (node) => node.nodeName === 'PRE' && node.firstChild?.nodeName === 'CODE',
    replacement: (_c, node) => {
      const code = el(node).firstChild as HTMLElement;
      const language = /(?:^|\s)language-(\S+)/.exec(code.getAttribute('class') ?? '')?.[1] ?? '';
      return `\n\n${codeFence((code.textContent ?? '').replace(/\n$/, ''), language)}\n\n`;
    },
  });
  td.addRule('listItem', {
    filter: 'li',
    replacement: (content, node) => {
      const parent = node.parentNode as HTMLElement;
      let prefix = '-   ';
      if (parent.nodeName === 'OL') {
        const start = parent.getAttribute('start');
        const index = Array.prototype.indexOf.call(parent.children, node);
        prefix = `${start ? Number(start) + index : index + 1}.  `;
      }
      return prefix + itemContent(content, el(node), prefix.length) + (node.nextSibling ? '\n' : '');
    },
  });
  td.addRule('vimoraBlock', {
    filter: (node) => node.nodeName === 'PRE' && el(node).hasAttribute('data-vimora-block'),
    replacement: (_c, node) =>
      `\n\n${vimoraFence(el(node).getAttribute('data-name') || null, carrierText(el(node).querySelector('code') ?? el(node)))}\n\n`,
  });
  td.addRule('conflictBlock', {
    filter: (node) => node.nodeName === 'DIV' && el(node).hasAttribute('data-conflict-block'),
    replacement: (_c, node) =>
      `\n\n${conflictHunk(carrierText(el(node).querySelector('pre[data-conflict-ours]')), carrierText(el(node).querySelector('pre[data-conflict-theirs]')))}\n\n`,
  });
  td.addRule('rawBlock', {
    filter: (node) => node.nodeName === 'PRE' && el(node).hasAttribute('data-raw-block'),
    replacement: (_c, node) => `\n\n${carrierText(el(node))}\n\n`,
  });
  td.addRule('taskItem', {
    filter: (node) => node.nodeName === 'LI' && el(node).getAttribute('data-type') === 'taskItem',
    replacement: (content, node) => {
      const mark = el(node).getAttribute('data-checked') === 'true' ? 'x' : ' ';
      return `- [${mark}] ${itemContent(content, el(node), 2)}${node.nextSibling ? '\n' : ''}`;
    },
  });
  td.addRule('taskItemLabel', {
    filter: (node) => node.nodeName === 'LABEL' && node.parentNode?.nodeName === 'LI',
    replacement: () => '',
  });
  td.addRule('tableSection', { filter: ['thead', 'tbody', 'tfoot'], replacement: (c) => c });
  td.addRule('tableColumns', { filter: ['colgroup', 'col'], replacement: () => '' });
  td.addRule('tableCell', {
    filter: ['th', 'td'],
    replacement: (content) => ` ${content.trim().replace(/\s*\n+\s*/g, ' ').replace(/\|/g, '\\|')} |`,
  });
  td.addRule('tableRow', {
    filter: 'tr',
    replacement: (content, node) => {
      const table = (node as unknown as HTMLTableRowElement).closest('table');
      const first = table?.querySelector('tr') === (node as unknown as Element);
      const cells = (node as unknown as HTMLTableRowElement).cells.length;
      return `|${content}\n` + (first ? `|${' --- |'.repeat(cells)}\n` : '');
    },
  });
  td.addRule('table', {
    filter: 'table',
    replacement: (content) => (content.trim() ? `\n\n${content.replace(/\n+$/, '')}\n\n` : ''),
  });
  return td;
}

const services = new WeakMap<RoundTripContext, TurndownService>();

/** One top-level node through the writing rules, without surrounding newlines. */
export function writeNode(node: PMNode, ctx: RoundTripContext): string {
  switch (node.type.name) {
    case 'rawBlock':
      return String(node.attrs.source);
    case 'vimoraBlock':
      return vimoraFence((node.attrs.name as string | null) || null, String(node.attrs.code));
    case 'conflictBlock':
      return conflictHunk(String(node.attrs.ours), String(node.attrs.theirs));
  }
  const doc = ctx.document ?? globalThis.document;
  let td = services.get(ctx);
  if (!td) services.set(ctx, (td = createTurndown(ctx)));
  const wrapper = doc.createElement('div');
  wrapper.appendChild(DOMSerializer.fromSchema(node.type.schema).serializeNode(node, { document: doc }));
  return td.turndown(wrapper).replace(/^[\n\t]+/, '').replace(/\s+$/, '');
}

const hasBlankLine = (gap: string | undefined): gap is string => gap !== undefined && /\n[ \t]*\r?\n/.test(gap);

/**
 * The body for the document: original top-level nodes as their source text,
 * the others through `writeNode`. Between two blocks that were neighbours in
 * the page the original text between them is kept; elsewhere a blank line
 * (or the original gap next to a replaced block, when it has one). The body
 * keeps its leading text and its ending (final newline or none).
 */
export function writeBody(doc: PMNode, sources: BodySources, ctx: RoundTripContext): string {
  const items: { text: string; index: number | undefined }[] = [];
  const present = new Set<number>();
  let previous = -1;
  doc.forEach((node) => {
    let index = sources.index.get(node);
    // A node equal to the original block expected here (an edit undone, a text typed back) is that block.
    if (index === undefined && sources.nodes[previous + 1]?.eq(node) && !doc.content.content.includes(sources.nodes[previous + 1]!)) {
      index = previous + 1;
    }
    if (index !== undefined) {
      previous = index;
      items.push({ text: sources.raws[index]!, index });
      present.add(index);
      return;
    }
    let text = writeNode(node, ctx);
    if (!text) return;
    if (sources.eol === '\r\n') text = text.replace(/\r?\n/g, '\r\n');
    items.push({ text, index: undefined });
  });
  const blank = sources.eol + sources.eol;
  let out = sources.leading;
  items.forEach((item, k) => {
    if (k > 0) {
      const prev = items[k - 1]!;
      if (prev.index !== undefined && item.index === prev.index + 1) out += sources.gaps[prev.index];
      else {
        let gap: string | undefined;
        if (prev.index !== undefined) gap = sources.gaps[prev.index];
        else if (item.index !== undefined && item.index > 0 && !present.has(item.index - 1)) gap = sources.gaps[item.index - 1];
        out += hasBlankLine(gap) ? gap : blank;
      }
    }
    out += item.text;
  });
  if (items.length) out += sources.gaps[sources.gaps.length - 1] ?? '';
  return out;
}
