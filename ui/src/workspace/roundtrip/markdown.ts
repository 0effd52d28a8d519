// Markdown → HTML for the rich editor: marked with the
// GitHub dialect and no line-break conversion, plus two block extensions for
// the application's own forms, so that they are recognised where a block
// starts and never inside another fenced code block:
// - git conflict hunks → conflict-block carrier;
// - "```vimora[:name]" fences → wireframe-block carrier.
// Image and link addresses are passed through as written (no URL encoding),
// so that what the editor writes back is what the page had.
import { Lexer, Marked, Tokenizer, type Tokens, type TokensList, type TokenizerAndRendererExtension } from 'marked';
import { matchConflict, type ConflictHunk } from './conflictHunk';

export const escapeHtml = (text: string) =>
  text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');

/** Escaped, with newlines as character references: a carrier is always one line of HTML. */
const carrierText = (text: string) => escapeHtml(text).replace(/\n/g, '&#10;');

export interface VimoraFence {
  raw: string;
  name: string | null;
  code: string;
}

const VIMORA_FENCE = /^```vimora(?::([^\n`]*))?\n((?:[^\n]*\n)+?)```(?:\n|$)/;

/** A wireframe fence at the start of `src`, or null. */
export function matchVimora(src: string): VimoraFence | null {
  const m = VIMORA_FENCE.exec(src);
  if (!m) return null;
  const name = m[1] === undefined ? null : m[1].trim() || null;
  return { raw: m[0], name, code: m[2]!.slice(0, -1) };
}

export const conflictCarrier = (ours: string, theirs: string) =>
  `<div data-conflict-block=""><pre data-conflict-ours=""><code>${carrierText(ours)}&#10;</code></pre>` +
  `<pre data-conflict-theirs=""><code>${carrierText(theirs)}&#10;</code></pre></div>\n`;

export const vimoraCarrier = (name: string | null, code: string) =>
  `<pre data-vimora-block="" data-name="${escapeHtml(name ?? '')}"><code>${carrierText(code)}&#10;</code></pre>\n`;

/**
 * Where a block extension may start inside a paragraph's text. Only the text
 * up to the next blank line is searched (a paragraph never reaches past it);
 * searching the whole rest of a long page for every paragraph is quadratic.
 */
function startWithin(src: string, marker: RegExp): number | undefined {
  const blank = /\n[ \t]*\n/.exec(src);
  const region = blank ? src.slice(0, blank.index + 1) : src;
  const m = marker.exec(region);
  return m ? m.index + (m[0].startsWith('\n') ? 1 : 0) : undefined;
}

interface ConflictToken extends Tokens.Generic, ConflictHunk {
  type: 'conflictHunk';
}
interface VimoraToken extends Tokens.Generic, VimoraFence {
  type: 'vimoraFence';
}

const conflictExtension: TokenizerAndRendererExtension = {
  name: 'conflictHunk',
  level: 'block',
  start: (src) => startWithin(src, /(?:^|\n)<{7}/),
  tokenizer(src) {
    const hunk = matchConflict(src);
    return hunk ? ({ type: 'conflictHunk', ...hunk } satisfies ConflictToken) : undefined;
  },
  renderer: (token) => conflictCarrier((token as ConflictToken).ours, (token as ConflictToken).theirs),
};

const vimoraExtension: TokenizerAndRendererExtension = {
  name: 'vimoraFence',
  level: 'block',
  start: (src) => startWithin(src, /(?:^|\n)```vimora/),
  tokenizer(src) {
    const fence = matchVimora(src);
    return fence ? ({ type: 'vimoraFence', ...fence } satisfies VimoraToken) : undefined;
  },
  renderer: (token) => vimoraCarrier((token as VimoraToken).name, (token as VimoraToken).code),
};

const titleAttr = (title: string | null | undefined) => (title ? ` title="${escapeHtml(title)}"` : '');

/** The Markdown library as the round trip uses it; `lexBody` splits a page into its tokens. */
export const markdown = new Marked({
  gfm: true,
  breaks: false,
  async: false,
  extensions: [conflictExtension, vimoraExtension],
  renderer: {
    image({ href, title, text }) {
      return `<img src="${escapeHtml(href)}" alt="${escapeHtml(text)}"${titleAttr(title)}>`;
    },
    link({ href, title, tokens }) {
      return `<a href="${escapeHtml(href)}"${titleAttr(title)}>${this.parser.parseInline(tokens)}</a>`;
    },
  },
});

/**
 * A pattern anchored at the start of the text, run as a sticky one at 0: the same
 * matches, but JavaScriptCore then tries only there. Unsticky, it tries every position
 * of the rest of the page before failing, and the lexer runs a dozen such block rules
 * per block, which made reading a 0.5 MB page take 14 s in the application.
 */
class AtStart extends RegExp {
  override exec(text: string): RegExpExecArray | null {
    this.lastIndex = 0;
    return super.exec(text);
  }
}

const SETEXT_UNDERLINE = /\n {0,3}(?:=+|-+) *(?:\n|$)/;

/**
 * The setext heading rule, tried before every paragraph, is slow in JavaScriptCore
 * even anchored (a few ms a paragraph). Its heading text cannot cross a blank line,
 * so without an underline before the first one it cannot match, and is not run.
 */
class SetextRule extends AtStart {
  override exec(text: string): RegExpExecArray | null {
    const blank = /\n\s*?\n/.exec(text);
    return SETEXT_UNDERLINE.test(blank ? text.slice(0, blank.index + 1) : text) ? super.exec(text) : null;
  }
}

const BLOCK_RULES = Object.fromEntries(
  Object.entries(Lexer.rules.block.gfm).map(([name, rule]) => {
    if (!(rule instanceof RegExp) || !rule.source.startsWith('^') || /[gmy]/.test(rule.flags)) return [name, rule];
    const Rule = name.startsWith('lheading') ? SetextRule : AtStart;
    return [name, new Rule(rule.source, `${rule.flags}y`)];
  }),
) as typeof Lexer.rules.block.gfm;

/** The page body's tokens, as `markdown.lexer` gives them. */
export function lexBody(body: string): TokensList {
  const tokenizer = new Tokenizer();
  const lexer = new Lexer({ ...markdown.defaults, tokenizer });
  tokenizer.rules = { ...tokenizer.rules, block: BLOCK_RULES };
  return lexer.lex(body);
}
