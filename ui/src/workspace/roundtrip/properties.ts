// The page properties the workspace edits: four front-matter keys. Everything
// else in the front matter (nested lists such as the wireframe imports,
// comments, other keys, their order and quoting) is the author's and keeps its
// bytes; only the lines of a key whose value changes are rewritten.
import { frontMatterLine, locateFrontMatter, splitFrontMatter } from '../../read-view/frontMatter';

export interface PageProperties {
  /** "" when the page has none. */
  title: string;
  icon: string;
  /** Image path relative to the docs root. */
  banner: string;
  /** "{x}% {y}%"; "" means the centre. */
  bannerPosition: string;
}

/** In the order new keys are appended. */
const KEYS = ['title', 'icon', 'banner', 'bannerPosition'] as const;
type Key = (typeof KEYS)[number];

const isKey = (key: string): key is Key => (KEYS as readonly string[]).includes(key);

export function readProperties(text: string): PageProperties {
  const { fields } = splitFrontMatter(text);
  return {
    title: fields.title ?? '',
    icon: fields.icon ?? '',
    banner: fields.banner ?? '',
    bannerPosition: fields.bannerPosition ?? '',
  };
}

const NEEDS_QUOTES = /[:#]|^\s|\s$|^['"`!&*?|>%@]/;

/** A value as the front matter writes it: plain, or double-quoted with `\` and `"` escaped when plain would misread. */
export function quoteValue(value: string): string {
  if (value === '') return '""';
  return NEEDS_QUOTES.test(value) ? `"${value.replace(/[\\"]/g, '\\$&')}"` : value;
}

/**
 * The page text with the given properties set; an empty value removes its key,
 * and a page without a banner keeps no position. Keys left out of `changes`,
 * and keys whose value stays the same, keep their lines as written.
 */
export function setProperties(text: string, changes: Partial<PageProperties>): string {
  const current = readProperties(text);
  const wanted: PageProperties = { ...current, ...changes };
  if (changes.banner === '') wanted.bannerPosition = '';
  // Values are single lines: a line break would end the front matter's line.
  const target = (key: Key) => wanted[key].replace(/[\r\n]+/g, ' ');
  const changed = KEYS.filter((key) => target(key) !== current[key]);
  if (changed.length === 0) return text;

  const span = locateFrontMatter(text);
  if (!span) {
    const lines = changed.filter((key) => target(key) !== '').map((key) => `${key}: ${quoteValue(target(key))}`);
    if (lines.length === 0) return text;
    const bom = text.startsWith('\uFEFF') ? '\uFEFF' : '';
    const body = text.slice(bom.length).replace(/^(\r?\n)+/, '');
    const eol = /^[^\n]*\r\n/.test(body) ? '\r\n' : '\n';
    return `${bom}---${eol}${lines.join(eol)}${eol}---${eol}${eol}${body}`;
  }

  // The first segment is the rest of the opening "---" line; the others are the block's lines,
  // each with its "\r" when the page uses CRLF.
  const segments = text.slice(span.innerStart, span.innerEnd).split('\n');
  const cr = segments[0]!.endsWith('\r') ? '\r' : '';
  const keyOf = segments.map((segment, i) => (i > 0 ? frontMatterLine(segment)?.key : undefined));
  const written = new Set<Key>();
  // A changed key's last line takes the new value (a later line wins when read); its earlier lines go.
  const kept: string[] = [];
  for (let i = segments.length - 1; i >= 0; i--) {
    const key = keyOf[i];
    if (key === undefined || !isKey(key) || !changed.includes(key)) kept.unshift(segments[i]!);
    else if (!written.has(key)) {
      written.add(key);
      if (target(key) !== '') kept.unshift(`${key}: ${quoteValue(target(key))}${segments[i]!.endsWith('\r') ? '\r' : ''}`);
    }
  }
  for (const key of changed) if (!written.has(key) && target(key) !== '') kept.push(`${key}: ${quoteValue(target(key))}${cr}`);

  if (kept.length === 1) {
    // Nothing left inside: the block goes, with the blank line that separated it from the body.
    const rest = text.slice(span.bodyStart).replace(/^\r?\n/, '');
    return text.slice(0, span.start) + rest;
  }
  return text.slice(0, span.innerStart) + kept.join('\n') + text.slice(span.innerEnd);
}
