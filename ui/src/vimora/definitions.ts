// Component definitions: cutting them out of a block, reading their headers,
// compiling their bodies and checking the ones a document writes itself.
import { readAttributes, rejectRest, sizeValue, takeContainer, takeFlexItem, type AttrEntry, type Fail } from './attributes';
import { isElementType } from './catalogue';
import { VimoraParseError } from './errors';
import { Expander, type ComponentTable } from './expand';
import { keywordOf, tokenize } from './lexer';
import { MAX_NESTING, NESTING_MESSAGE } from './limits';
import type { ComponentDefaults, ComponentDefinition, ComponentInstance, VimoraItem } from './model';
import { isArrow } from './model';
import { parseStatements } from './statements';
import { PARAM_NAME, defaultAlign } from './vocabulary';

/** A definition cut out of a block, its body not compiled yet. */
export interface CutDefinition {
  definition: ComponentDefinition;
  body: string;
}

const HEADER = /^component\s+([A-Za-z][A-Za-z0-9_-]*)\s*(?:\(([^)]*)\))?(.*)$/;

function readHeader(name: string, params: string[], rest: string, fail: Fail): ComponentDefinition {
  const attrs = readAttributes(tokenize(rest.trim()), fail);
  const definition: ComponentDefinition = { name, params, body: [] };
  const direction = takeContainer(attrs, 'component', fail, ['direction']).direction;
  if (direction) {
    const shell = takeContainer(attrs, 'component', fail, ['padding', 'gap', 'justify', 'align', 'wrap']);
    definition.shell = {
      direction,
      padding: shell.padding ?? 0,
      gap: shell.gap ?? 0,
      justify: shell.justify ?? 'start',
      align: shell.align ?? defaultAlign(direction),
      wrap: shell.wrap ?? 'nowrap',
    };
  }
  const defaults: ComponentDefaults = {};
  for (const key of ['w', 'h'] as const) {
    const entry: AttrEntry | undefined = attrs.get(key);
    if (!entry) continue;
    attrs.delete(key);
    defaults[key] =
      entry.text === 'auto'
        ? 'auto'
        : sizeValue(entry, key, () => fail(`'component' attribute '${key}' must be a non-negative integer or "auto", got "${entry.text}"`));
  }
  Object.assign(defaults, takeFlexItem(attrs, fail));
  rejectRest(attrs, `component ${name}`, fail);
  if (Object.keys(defaults).length > 0) definition.defaults = defaults;
  return definition;
}

/**
 * Cuts the definitions out of a block body. Their lines are blanked in the
 * returned text so the remaining lines keep their numbers. A definition ends
 * at the `end` that closes it, counting every block its body opens.
 */
export function cutDefinitions(block: string): { definitions: CutDefinition[]; rest: string } {
  const lines = block.split('\n');
  const definitions: CutDefinition[] = [];
  for (let i = 0; i < lines.length; i++) {
    const header = HEADER.exec(lines[i]!.trim());
    if (!header) continue;
    const start = i;
    const fail: Fail = (message) => {
      throw new VimoraParseError(message, start + 1, lines[start]);
    };
    const params = (header[2] ?? '').split(',').map((p) => p.trim()).filter((p) => p !== '');
    const definition = readHeader(header[1]!, params, header[3]!, fail);
    const stack: string[] = ['component'];
    while (stack.length > 0) {
      i++;
      if (i >= lines.length)
        throw new VimoraParseError(`Unclosed 'component ${definition.name}' (started on line ${start + 1}); expected 'end'`, start + 1);
      const trimmed = lines[i]!.trim();
      if (trimmed === '' || trimmed.startsWith('#')) continue;
      const tokens = tokenize(trimmed);
      const first = tokens[0]!;
      const keyword = first.quoted ? '' : keywordOf(first);
      const opensBlock = tokens.length > 1 && tokens[tokens.length - 1]!.raw === ':';
      if (keyword === 'component') throw new VimoraParseError("Nested 'component' definitions are not allowed in v0.1", i + 1, lines[i]);
      if (keyword === 'end') stack.pop();
      else if (keyword === 'row' || keyword === 'col') stack.push('flex');
      else if (keyword === 'element' && opensBlock) stack.push('element');
      else if (keyword === 'slot' && stack[stack.length - 1] === 'element' && tokens.length - (opensBlock ? 1 : 0) > 1) stack.push('slot');
      if (stack.length > MAX_NESTING) throw new VimoraParseError(NESTING_MESSAGE, i + 1, lines[i]);
    }
    definitions.push({ definition, body: lines.slice(start + 1, i).join('\n') });
    for (let j = start; j <= i; j++) lines[j] = '';
  }
  return { definitions, rest: lines.join('\n') };
}

/** Parses each cut definition's body against the whole table (instances are expanded later). */
export function compileBodies(cut: readonly CutDefinition[], table: ComponentTable): void {
  for (const { definition, body } of cut) {
    const { items, arrows } = parseStatements(body, { page: 0, components: table, componentBody: true });
    definition.body = [...items, ...arrows];
  }
}

/** Checks the definitions a document writes itself, in order. */
export function validateLocal(definitions: readonly ComponentDefinition[]): void {
  const seen = new Set<string>();
  for (const { name, params } of definitions) {
    if (isElementType(name)) throw new VimoraParseError(`Component name "${name}" collides with built-in element type`);
    if (seen.has(name)) throw new VimoraParseError(`Duplicate component definition: "${name}"`);
    seen.add(name);
    const paramsSeen = new Set<string>();
    for (const param of params) {
      if (!PARAM_NAME.test(param)) throw new VimoraParseError(`Component "${name}" has invalid param "${param}"`);
      if (paramsSeen.has(param)) throw new VimoraParseError(`Component "${name}" has duplicate param "${param}"`);
      paramsSeen.add(param);
    }
  }
}

/**
 * Expands every instance inside the bodies of `definitions`, so a body can
 * be drawn on its own. This also refuses a component that uses itself,
 * directly or through others, whether or not a page uses it.
 */
export function expandBodies(definitions: readonly ComponentDefinition[], expander: Expander): void {
  for (const definition of definitions) {
    const walk = (items: readonly VimoraItem[]): void => {
      for (const item of items) {
        if (item.kind === 'flex-container') walk(item.children);
        else if (item.kind === 'component-instance') expandInstance(item);
        else if (item.kind !== 'slot' && item.children) walk(item.children);
      }
    };
    const expandInstance = (instance: ComponentInstance): void => {
      for (const content of Object.values(instance.slots ?? {})) walk(content);
      instance.expanded = expander.expand(instance, [definition.name]);
    };
    walk(definition.body.filter((e): e is VimoraItem => !isArrow(e)));
  }
}
