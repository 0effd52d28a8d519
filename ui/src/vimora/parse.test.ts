import { afterEach, describe, expect, it, vi } from 'vitest';
import { VimoraParseError } from './errors';
import { EXPANSION_MESSAGE, NESTING_MESSAGE } from './limits';
import type { ComponentInstance, PrimitiveElement } from './model';
import { parseDocument } from './parse';

const fence = (body: string, name?: string) => '```vimora' + (name !== undefined ? `:${name}` : '') + '\n' + body + '\n```';
const raw = (text: string) => parseDocument(text, { raw: true }).pages[0]!;
const first = (text: string) => raw(text).elements[0];

/** The error a parse raises, as the fields a test compares. */
function failure(text: string, options: Parameters<typeof parseDocument>[1] = {}) {
  try {
    parseDocument(text, options);
  } catch (error) {
    expect(error).toBeInstanceOf(VimoraParseError);
    const { message, line, source, name } = error as VimoraParseError;
    return { message, line, source, name };
  }
  throw new Error(`parsed: ${text}`);
}

describe('statements', () => {
  it.each([
    ['a primitive element', 'element button 10 10 120 36 "Save"',
      { id: 'p0e1', type: 'button', x: 10, y: 10, w: 120, h: 36, label: 'Save', attrs: {} }],
    ['a named id that matches its id=, auto sizes as 0', 'element button#save 0 0 auto auto "" id=save',
      { id: 'save', type: 'button', x: 0, y: 0, w: 0, h: 0, label: '', attrs: {} }],
    ['an id given only by id=, not checked against the pattern', 'element box 0 0 1 1 "" id="has space"',
      { id: 'has space', type: 'box', x: 0, y: 0, w: 1, h: 1, label: '', attrs: {} }],
    ['a numeric id= names nothing', 'element box 0 0 1 1 "" id=12',
      { id: 'p0e1', type: 'box', x: 0, y: 0, w: 1, h: 1, label: '', attrs: {} }],
    ['a note after the label', 'element box 0 0 10 10 "a" "check this"',
      { id: 'p0e1', type: 'box', x: 0, y: 0, w: 10, h: 10, label: 'a', note: 'check this', attrs: {} }],
    ['attribute values as numbers where they read as one', 'element slider 0 0 1 1 "" value=50 name="Two words" hex=0x10 e=1e3 neg=-2 empty= eq=a=b "ignored"',
      { id: 'p0e1', type: 'slider', x: 0, y: 0, w: 1, h: 1, label: '', attrs: { value: 50, name: 'Two words', hex: 16, e: 1000, neg: -2, empty: '', eq: 'a=b' } }],
    ['flex-item keys become fields', 'element box 0 0 1 1 "" grow=1 shrink=0 basis=auto align-self=end min-w=1 min-h=2 max-w=3 max-h=4.5',
      { id: 'p0e1', type: 'box', x: 0, y: 0, w: 1, h: 1, label: '', attrs: {}, grow: 1, shrink: 0, basis: 'auto', alignSelf: 'end', minW: 1, minH: 2, maxW: 3, maxH: 4.5 }],
    ['container keys become fields', 'element card 0 0 1 1 "" direction=col gap=4 padding=8 justify=between align=stretch wrap=wrap fontSize=12',
      { id: 'p0e1', type: 'card', x: 0, y: 0, w: 1, h: 1, label: '', attrs: { fontSize: 12 }, direction: 'col', gap: 4, padding: 8, justify: 'between', align: 'stretch', wrap: 'wrap' }],
    ['text as a label of 200×24', 'text 5 5 "Hi"',
      { id: 'p0e1', type: 'label', x: 5, y: 5, w: 200, h: 24, label: 'Hi', attrs: {} }],
    ['text with its size, id and attributes', 'text 5 5 "Hi" w=50 h=10 id=t color=red grow=1',
      { id: 't', type: 'label', x: 5, y: 5, w: 50, h: 10, label: 'Hi', attrs: { color: 'red' }, grow: 1 }],
    ['text keeps a w= that is no number among its attributes', 'text 0 0 "Hi" w=auto',
      { id: 'p0e1', type: 'label', x: 0, y: 0, w: 200, h: 24, label: 'Hi', attrs: { w: 'auto' } }],
    ['a row with its defaults', 'row 0 0 auto 60 gap=8\nend',
      { kind: 'flex-container', id: 'p0f1', direction: 'row', x: 0, y: 0, w: 'auto', h: 60, padding: 0, gap: 8, justify: 'start', align: 'middle', wrap: 'nowrap', children: [] }],
    ['a named col with its values', 'col#side 1 2 30 auto padding=4 align=end justify=evenly wrap=wrap-reverse grow=1 :\nend',
      { kind: 'flex-container', id: 'side', direction: 'col', x: 1, y: 2, w: 30, h: 'auto', padding: 4, gap: 0, justify: 'evenly', align: 'end', wrap: 'wrap-reverse', children: [], grow: 1 }],
    ['a quoted string left open runs to the end of the line', 'element button 0 0 1 1 "Save  it',
      { id: 'p0e1', type: 'button', x: 0, y: 0, w: 1, h: 1, label: 'Save  it', attrs: {} }],
    ['escapes in quoted strings', String.raw`element label 0 0 1 1 "a\"b\\c\nd\te\x"`,
      { id: 'p0e1', type: 'label', x: 0, y: 0, w: 1, h: 1, label: 'a"b\\c\nd\te\\x', attrs: {} }],
    ['tabs between tokens, comments and blank lines skipped', '# a comment\n\n\telement\tbox\t0 0 1 1\t""',
      { id: 'p0e1', type: 'box', x: 0, y: 0, w: 1, h: 1, label: '', attrs: {} }],
    ['a keyword with an id attached ignores it where ids are not written so', 'text#t 0 0 "x"',
      { id: 'p0e1', type: 'label', x: 0, y: 0, w: 200, h: 24, label: 'x', attrs: {} }],
  ])('%s', (_, text, item) => {
    expect(first(text)).toEqual(item);
  });

  it('counts lines only for the statements that make ids', () => {
    const page = raw('element box 0 0 1 1 ""\n# comment\narrow a b "flows"\nrow 0 0 1 1\n  text 0 0 "in"\nend\narrow x y');
    expect(page.elements.map((e) => 'id' in e && e.id)).toEqual(['p0e1', 'p0f3']);
    expect(page.elements[1]).toMatchObject({ children: [{ id: 'p0e4' }] });
    expect(page.arrows).toEqual([{ id: 'p0a2', from: 'a', to: 'b', label: 'flows' }, { id: 'p0a5', from: 'x', to: 'y' }]);
  });

  it('puts children of an element block and of rows inside their parents, arrows on the page', () => {
    const page = raw('element card 0 0 100 100 "" :\n  row 0 0 auto auto\n    element button 0 0 1 1 "Go"\n    arrow p0e3 p0e1\n  end\nend');
    expect(page.elements).toMatchObject([{ id: 'p0e1', children: [{ id: 'p0f2', children: [{ id: 'p0e3', label: 'Go' }] }] }]);
    expect(page.arrows).toEqual([{ id: 'p0a4', from: 'p0e3', to: 'p0e1' }]);
  });

  it('keeps keys such as __proto__ and constructor as plain attributes', () => {
    const item = first('element box 0 0 1 1 "" __proto__=x constructor=1 toString=y') as PrimitiveElement;
    expect(Object.keys(item.attrs)).toEqual(['__proto__', 'constructor', 'toString']);
    expect(Object.getOwnPropertyDescriptor(item.attrs, '__proto__')?.value).toBe('x');
    expect(Object.getPrototypeOf(item.attrs)).toBeNull();
  });
});

describe('parse errors', () => {
  it.each([
    ['a quoted keyword', '"element" box', 'Expected statement keyword, got "element"'],
    ['an unknown keyword', 'elemnt#x box', 'Unknown statement keyword "elemnt#x"'],
    ['too few element slots', 'element button 10 10 120 36', `'element' requires: TYPE X Y W H "label" (got 5 args)`],
    ['a children marker is no slot', 'element button 10 10 120 36 :', `'element' requires: TYPE X Y W H "label" (got 5 args)`],
    ['an unknown type', 'element buton 0 0 1 1 ""', 'Unknown element type "buton"'],
    ['an inherited name is no type', 'element constructor 0 0 1 1 ""', 'Unknown element type "constructor"'],
    ['a named id off the pattern', 'element button#1x 0 0 1 1 ""', 'Named id "1x" must match [A-Za-z][A-Za-z0-9_-]*'],
    ['an unquoted label', 'element button 10 10 120 36 Save', "'element' label must be a quoted string"],
    ['an attribute in the label slot', 'element button 10 10 120 36 id=x', "'element' label must be a quoted string"],
    ['no trailing comments', 'element box 0 0 100 40 "" # trailing', 'Expected key=value attribute, got "#"'],
    ['an attribute without a key', 'element box 0 0 100 40 "" =x', 'Expected key=value attribute, got "=x"'],
    ['two different ids', 'element button#a 0 0 1 1 "" id=b', 'Conflicting ids: shorthand "a" vs id="b"'],
    ['a negative x', 'element box -1 0 1 1 ""', `'x' must be a non-negative integer, got "-1"`],
    ['a fractional y', 'element box 0 1.5 1 1 ""', `'y' must be a non-negative integer, got "1.5"`],
    ['a word for w', 'element box 0 0 wide 1 ""', `'w' must be a non-negative integer, got "wide"`],
    ['a quoted auto for h', 'element box 0 0 1 "auto" ""', `'h' must be a non-negative integer, got "auto"`],
    ['an infinite size', 'element box 0 0 Infinity 1 ""', `'w' must be a non-negative integer, got "Infinity"`],
    ['a negative grow', 'element box 0 0 1 1 "" grow=-1', `'grow' must be a non-negative number, got "-1"`],
    ['a word for min-w', 'element box 0 0 1 1 "" min-w=small', `'min-w' must be a non-negative number, got "small"`],
    ['a word for basis', 'element box 0 0 1 1 "" basis=big', `'basis' must be a non-negative number or "auto", got "big"`],
    ['an unknown align-self', 'element box 0 0 1 1 "" align-self=top',
      `'align-self' must be one of "auto", "start", "middle", "end", "stretch"; got "top"`],
    ['an unknown direction', 'element box 0 0 1 1 "" direction=diagonal', `'box' attribute 'direction' must be one of "row", "col"; got "diagonal"`],
    ['a word for gap', 'element card 0 0 1 1 "" gap=x', `'card' attribute 'gap' must be a non-negative number, got "x"`],
    ['text without content', 'text 1 2', `'text' requires: X Y "text"`],
    ['unquoted text content', 'text 1 2 hi', "'text' content must be a quoted string"],
    ['text with a children block', 'text 1 2 "hi" :', "'text' does not accept a children block"],
    ['a fractional text width', 'text 0 0 "a" w=2.5', `'w' must be a non-negative integer, got "2.5"`],
    ['an arrow with one end', 'arrow a', "'arrow' requires: FROM_ID TO_ID"],
    ['a quoted arrow end', 'arrow "a" b', 'arrow IDs must be unquoted identifiers'],
    ['an arrow with a children block', 'arrow a b :', "'arrow' does not accept a children block"],
    ['a short row', 'row 0 0 auto', `'row' requires: X Y W H [gap=N align=... justify=... padding=N wrap=... ...]`],
    ['unknown row attributes', 'row 0 0 auto 60 colour=red size=2', `Unknown 'row' attribute(s): "colour", "size"`],
    ['an unknown justify on a col', 'col 0 0 1 1 justify=centre',
      `'col' attribute 'justify' must be one of "start", "middle", "end", "between", "around", "evenly"; got "centre"`],
    ['a named row id off the pattern', 'row#9 0 0 1 1', 'Named id "9" must match [A-Za-z][A-Za-z0-9_-]*'],
    ['a slot outside components', 'slot', "'slot' is only valid inside a component body or inside a composite call's children block"],
    ['an end with nothing open', 'end', "'end' with no matching 'row', 'col', 'component', composite call, or 'slot' block"],
    ['a component line read raw', 'component card\nend', 'Unknown statement keyword "component"'],
  ])('%s', (_, text, message) => {
    const line = text.split('\n')[0]!;
    expect(failure(text, { raw: true })).toEqual({ message, line: 1, source: line, name: 'VimoraParseError' });
  });

  it.each([
    ['a row', 'row 0 0 1 1\n  element box 0 0 1 1 ""', "Unclosed 'row' (started on line 1); expected 'end'", 1],
    ['an element block', 'element box 0 0 1 1 ""\nelement card 0 0 1 1 "" :', "Unclosed 'element card' block (started on line 2); expected 'end'", 2],
  ])('names the innermost unclosed %s by the line it started on', (_, text, message, line) => {
    expect(failure(text, { raw: true })).toEqual({ message, line, source: undefined, name: 'VimoraParseError' });
  });

  const card = 'component panel\n  slot\n  slot head\nend\n';
  it.each([
    ['a call-site slot without a name', `${card}element panel 0 0 1 1 "" :\n  slot\nend`, "'slot' at a call site requires a NAME (use 'slot NAME ... end')", 6],
    ['a slot with two names', `${card}element panel 0 0 1 1 "" :\n  slot a b\nend`, "'slot' takes at most one argument (the slot name)", 6],
    ['a quoted slot name', `${card}element panel 0 0 1 1 "" :\n  slot "head"\nend`, 'Slot name must be an unquoted identifier', 6],
    ['a slot name off the pattern', `${card}element panel 0 0 1 1 "" :\n  slot 1a\nend`, 'Slot name "1a" must match [A-Za-z][A-Za-z0-9_-]*', 6],
    ['a slot filled twice', `${card}element panel 0 0 1 1 "" :\n  slot head\n  end\n  slot head\n  end\nend`, "Duplicate 'slot head' at this composite call site", 8],
    ['an unlabelled call', `${card}element panel 0 0 1 1 Hi`, 'Composite reference label slot must be present (use "")', 5],
  ])('%s', (_, body, message, line) => {
    expect(failure(fence(body))).toMatchObject({ message, line });
  });

  it.each([
    ['an unclosed call', `${card}element panel 0 0 1 1 "" :`, "Unclosed composite call (started on line 5); expected 'end'", 5],
    ['an unclosed slot fill', `${card}element panel 0 0 1 1 "" :\n  slot head`, "Unclosed 'slot head' (started on line 6); expected 'end'", 6],
  ])('%s', (_, body, message, line) => {
    expect(failure(fence(body))).toEqual({ message, line, source: undefined, name: 'VimoraParseError' });
  });

  it.each([
    ['inside a row', 'component c\n  row 0 0 1 1\n    slot\n  end\nend', "'slot' markers belong in component bodies, not inside a 'row' or 'col'", 2],
    ['inside an element block', 'component c\n  element card 0 0 1 1 "" :\n    slot\n  end\nend', "'slot' markers belong in component bodies, not inside an element's children block", 2],
    ['inside a slot fill', `${card}component c\n  element panel 0 0 1 1 "" :\n    slot head\n      slot\n    end\n  end\nend`, "'slot' markers belong in component bodies, not in slot-fill blocks", 3],
  ])('refuses a slot marker %s, counting lines from the body', (_, body, message, line) => {
    expect(failure(fence(body))).toMatchObject({ message, line, source: expect.stringMatching(/^ +slot$/) });
  });

  it.each([
    ['a nested definition', 'component a\n  component b\n  end\nend', "Nested 'component' definitions are not allowed in v0.1", 2],
    ['a definition without end', 'element box 0 0 1 1 ""\ncomponent a\n  element box 0 0 1 1 ""', "Unclosed 'component a' (started on line 2); expected 'end'", 2],
    ['a word for a default width', 'component a w=wide\nend', `'component' attribute 'w' must be a non-negative integer or "auto", got "wide"`, 1],
    ['shell keys without a direction', 'component a gap=4 colour=red\nend', `Unknown 'component a' attribute(s): "gap", "colour"`, 1],
    ['an unknown shell direction', 'component a direction=diag\nend', `'component' attribute 'direction' must be one of "row", "col"; got "diag"`, 1],
    ['a bad shell gap', 'component a direction=row gap=-1\nend', `'component' attribute 'gap' must be a non-negative number, got "-1"`, 1],
    ['a bad default grow', 'component a grow=x\nend', `'grow' must be a non-negative number, got "x"`, 1],
    ['an error in a body', 'element box 0 0 1 1 ""\ncomponent a\n  element nope 0 0 1 1 ""\nend', 'Unknown element type "nope"', 1],
  ])('reports %s', (_, body, message, line) => {
    expect(failure(fence(body))).toMatchObject({ message, line });
  });

  it.each([
    ['a built-in name', 'component button\nend', 'Component name "button" collides with built-in element type'],
    ['a second definition', 'component a\nend\ncomponent a\nend', 'Duplicate component definition: "a"'],
    ['an invalid param', 'component a(ok, 1x)\nend', 'Component "a" has invalid param "1x"'],
    ['a repeated param', 'component a(x, x)\nend', 'Component "a" has duplicate param "x"'],
    ['a component using itself', 'component a\n  element a 0 0 1 1 ""\nend', 'Cyclic component reference: a → a'],
    ['components using each other', 'component a\n  element b 0 0 1 1 ""\nend\ncomponent b\n  row 0 0 1 1\n    element a 0 0 1 1 ""\n  end\nend',
      'Cyclic component reference: a → b → a'],
    ['children where a component has no default slot', 'component a\n  slot x\nend\nelement a 0 0 1 1 "" :\n  element box 0 0 1 1 ""\nend',
      'Component "a" has no default slot — call site supplied children for it'],
    ['a slot a component does not have', 'component a\n  slot\nend\nelement a 0 0 1 1 "" :\n  slot side\n  end\nend',
      'Component "a" has no slot "side" — call site supplied children for it'],
  ])('refuses %s with no line', (_, body, message) => {
    expect(failure(fence(body))).toEqual({ message, line: undefined, source: undefined, name: 'VimoraParseError' });
  });

  it('refuses components that would build too many items, even unused ones', () => {
    const defs = ['component c0\n  element box 0 0 1 1 ""\nend'];
    for (let i = 1; i <= 30; i++) defs.push(`component c${i}\n  element c${i - 1} 0 0 1 1 ""\n  element c${i - 1} 0 0 1 1 ""\nend`);
    const started = performance.now();
    expect(failure(fence(defs.join('\n')))).toMatchObject({ message: EXPANSION_MESSAGE });
    expect(performance.now() - started).toBeLessThan(5000);
  });

  it.each([
    ['rows', 'row 0 0 1 1\n'.repeat(5000)],
    ['element blocks', 'element box 0 0 1 1 "" :\n'.repeat(5000)],
    ['components', Array.from({ length: 400 }, (_, i) => `component c${i}\n  element c${i + 1} 0 0 1 1 ""\nend`).join('\n') + '\ncomponent c400\nend'],
  ])('refuses %s nested past the limit without overflowing the stack', (_, body) => {
    expect(failure(fence(body))).toMatchObject({ message: NESTING_MESSAGE });
  });
});

describe('long lines', () => {
  const quickly = (read: () => void) => {
    const started = performance.now();
    read();
    expect(performance.now() - started).toBeLessThan(3000);
  };

  it('reads an unclosed label of a million characters', () => {
    quickly(() => expect(first(`element label 0 0 1 1 "${'x'.repeat(1_000_000)}`)).toMatchObject({ label: 'x'.repeat(1_000_000) }));
  });

  it.each([
    ['a million-character keyword', 'x'.repeat(1_000_000), 'Unknown statement keyword'],
    ['a hundred thousand attributes', `element box 0 0 1 1 ""${' k=1'.repeat(100_000)} bad`, 'Expected key=value attribute, got "bad"'],
    ['a header with a hundred thousand parameters', `component c(${'a,'.repeat(100_000)})`, "Unclosed 'component c'"],
  ])('refuses %s in linear time', (_, text, message) => {
    quickly(() => expect(failure(fence(text)).message).toContain(message));
  });
});

describe('blocks', () => {
  const names = (text: string) => parseDocument(text).pages.map((p) => [p.id, p.name, p.elements.length]);

  it.each([
    ['fences with and without names; text outside ignored',
      `# Title\n${fence('element box 0 0 1 1 ""', ' Login ')}\nprose\n${fence('text 0 0 "x"')}`, [['p0', 'Login', 1], ['p1', 'Page 2', 1]]],
    ['a fence holding only definitions makes no page',
      `${fence('component a\nend')}\n${fence('element a 0 0 1 1 ""', 'Uses')}`, [['p0', 'Uses', 1]]],
    ['no page at all gives one empty page', fence('component a\nend'), [['p0', 'Page 1', 0]]],
    ['a space after vimora is no fence', '```vimora x\nelement box 0 0 1 1 ""\n```', [['p0', 'Page 1', 0]]],
    ['a carriage return after vimora is no fence', '```vimora\r\nelement box 0 0 1 1 ""\n```', [['p0', 'Page 1', 0]]],
    ['a fence opens only at the start of a line', 'prose ```vimora\nelement box 0 0 1 1 ""\n```', [['p0', 'Page 1', 0]]],
    ['a fence without its closing line is none', '```vimora\nelement box 0 0 1 1 ""', [['p0', 'Page 1', 0]]],
    ['bare pages at --- lines', 'element box 0 0 1 1 ""\n--- Two\ntext 0 0 "a"\n---\ntext 0 0 "b"', [['p0', 'Page 1', 1], ['p1', 'Two', 1], ['p2', 'Page 3', 1]]],
    ['bare text starting with a comment, then a keyword', '# wireframe\nrow#top 0 0 1 1\nend', [['p0', 'Page 1', 1]]],
    ['bare text that is not wireframe text', 'Hello\nelement box 0 0 1 1 ""', [['p0', 'Page 1', 0]]],
    ['front matter before the fences', `---\ntitle: x\n---\n${fence('text 0 0 "a"', 'A')}`, [['p0', 'A', 1]]],
    ['a first bare page opened by --- and closed by another --- is front matter', '---\ntext 0 0 "a"\n---\ntext 0 0 "b"', [['p0', 'Page 1', 1]]],
  ])('%s', (_, text, pages) => {
    expect(names(text)).toEqual(pages);
  });

  it('closes a fence only at a line of three backquotes', () => {
    const doc = parseDocument(fence('element label 0 0 1 1 "a ``` b"\nelement label 0 0 1 1 "```"') + '\n```vimora:unclosed');
    expect(doc.pages[0]!.elements.map((e) => (e as PrimitiveElement).label)).toEqual(['a ``` b', '```']);
  });

  it.each([
    ['a four-hyphen line is no separator', 'text 0 0 "a"\n----', 'Unknown statement keyword "----"', 2],
    ['an indented --- is no separator', 'text 0 0 "a"\n  --- B', 'Unknown statement keyword "---"', 2],
    ['blank lines at the start of a bare page are dropped', 'text 0 0 "a"\n--- B\n\n\nbad', 'Unknown statement keyword "bad"', 1],
    ['lines count within their fence', `prose\n\n${fence('text 0 0 "a"\nbad')}`, 'Unknown statement keyword "bad"', 2],
  ])('%s', (_, text, message, line) => {
    expect(failure(text)).toMatchObject({ message, line });
  });
});

describe('components', () => {
  const doc = (body: string, imports?: string | string[]) => parseDocument(fence(body), imports ? { imports } : {});
  const top = (body: string, imports?: string | string[]) => doc(body, imports).pages[0]!.elements as ComponentInstance[];

  it('expands an instance with its parameters in place, an unknown reference as empty text', () => {
    const [card] = top('component card-x(title)\n  element label 0 0 100 20 "$title ${missing}!"\nend\nelement card-x 50 60 100 20 "" title=Hello');
    expect(card).toEqual({
      kind: 'component-instance', id: 'p0c1', componentName: 'card-x', x: 50, y: 60, w: 100, h: 20,
      params: { title: 'Hello' },
      expanded: [{ id: 'p0c1.p0e1', type: 'label', x: 50, y: 60, w: 100, h: 20, label: 'Hello !', attrs: {} }],
    });
  });

  it('takes size and flex-item defaults from the definition unless the call gives them', () => {
    const [a, b] = top('component c w=300 h=auto grow=2 shrink=1\nend\nelement c 0 0 auto 0 ""\nelement c 0 0 10 20 "" grow=0');
    expect(a).toMatchObject({ w: 300, h: 'auto', grow: 2, shrink: 1 });
    expect(b).toMatchObject({ w: 10, h: 20, grow: 0, shrink: 1 });
  });

  it('turns parameter values into text through numbers', () => {
    const [card] = top('component c(n)\nend\nelement c 0 0 1 1 "" n=007 m=1e3 s="a b"');
    expect(card!.params).toEqual({ n: '7', m: '1000', s: 'a b' });
  });

  it('substitutes in one pass, so a value holding $ stays as given', () => {
    const [card] = top('component c(a, b)\n  element label 0 0 1 1 "${a}|$b" tip=$a\nend\nelement c 0 0 1 1 "" a=$b b=B');
    expect(card!.expanded[0]).toMatchObject({ label: '$b|B', attrs: { tip: '$b' } });
  });

  it('places slot content at the instance, substituted with its parameters, in the marker order', () => {
    const [card] = top([
      'component panel(who)', '  element heading 0 0 100 20 "Head"', '  slot head', '  slot', 'end',
      'element panel 100 200 300 300 "" who=Ann :', '  element label 5 5 10 10 "Hi $who"',
      '  slot head', '    element button 1 2 3 4 "Go"', '  end', 'end',
    ].join('\n'));
    expect(card!.slots).toEqual({
      '': [{ id: 'p0e2', type: 'label', x: 5, y: 5, w: 10, h: 10, label: 'Hi $who', attrs: {} }],
      head: [{ id: 'p0e3', type: 'button', x: 1, y: 2, w: 3, h: 4, label: 'Go', attrs: {} }],
    });
    expect(card!.expanded.map((e) => e.kind === undefined && [e.id, e.x, e.y, e.label])).toEqual([
      ['p0c1.p0e1', 100, 200, 'Head'], ['p0c1.p0e3', 101, 202, 'Go'], ['p0c1.p0e2', 105, 205, 'Hi Ann'],
    ]);
  });

  it('expands nested instances and rows, prefixing ids at each level; arrows stay in the definition', () => {
    const document = doc([
      'component inner(t)', '  element label 1 1 1 1 "$t"', 'end',
      'component outer(t)', '  row 10 10 auto auto', '    element inner 5 5 1 1 "" t=$t', '  end', '  arrow p0f1 p0c2', 'end',
      'element outer 100 100 1 1 "" t=deep',
    ].join('\n'));
    const [outer] = document.pages[0]!.elements as ComponentInstance[];
    expect(outer!.expanded).toMatchObject([{
      kind: 'flex-container', id: 'p0c1.p0f1', x: 110, y: 110,
      children: [{ id: 'p0c1.p0c2', x: 105, y: 105, params: { t: 'deep' }, expanded: [{ id: 'p0c1.p0c2.p0e1', x: 106, y: 106, label: 'deep' }] }],
    }]);
    expect(document.components[1]!.body.at(-1)).toEqual({ id: 'p0a3', from: 'p0f1', to: 'p0c2' });
    // The body's own instances are expanded too, for drawing the definition alone.
    expect(document.components[1]!.body[0]).toMatchObject({ children: [{ expanded: [{ id: 'p0c2.p0e1', label: '$t' }] }] });
  });

  it('lets a card nest in a card through its slot, which is no cycle', () => {
    const [outer] = top('component panel\n  slot\nend\nelement panel 0 0 1 1 "" :\n  element panel 5 5 1 1 "" :\n    text 0 0 "deep"\n  end\nend');
    expect(outer!.expanded).toMatchObject([{ id: 'p0c1.p0c2', expanded: [{ id: 'p0c1.p0c2.p0e3', label: 'deep' }] }]);
  });

  it('reads a header shell, defaults and parameters', () => {
    expect(doc('component tile(title, sub,) direction=row gap=4 w=120 basis=auto\nend').components).toEqual([{
      name: 'tile', params: ['title', 'sub'], body: [],
      shell: { direction: 'row', padding: 0, gap: 4, justify: 'start', align: 'middle', wrap: 'nowrap' },
      defaults: { w: 120, basis: 'auto' },
    }]);
  });

  it('ends a definition at the end that closes it, counting element blocks and slot fills in its body', () => {
    const document = doc([
      'component pair', '  slot', 'end',
      'component box2', '  element card 0 0 10 10 "" :', '    element pair 0 0 1 1 "" :', '      text 0 0 "in"', '    end', '  end', 'end',
      'element box2 0 0 1 1 ""',
    ].join('\n'));
    expect(document.components[1]!.body).toMatchObject([{ type: 'card', children: [{ componentName: 'pair', slots: { '': [{ label: 'in' }] } }] }]);
    expect(document.pages[0]!.elements).toHaveLength(1);
  });

  it('treats components named constructor and toString as components and nothing inherited as one', () => {
    const [a, b] = top('component constructor(__proto__)\n  element label 0 0 1 1 "$__proto__"\nend\ncomponent toString\nend\nelement constructor 0 0 1 1 "" __proto__=x\nelement toString 0 0 1 1 ""');
    expect(a).toMatchObject({ componentName: 'constructor', expanded: [{ label: 'x' }] });
    expect(Object.keys(a!.params)).toEqual(['__proto__']);
    expect(b).toMatchObject({ componentName: 'toString', expanded: [] });
  });

  describe('imports', () => {
    afterEach(() => vi.restoreAllMocks());
    const kit = fence('component chip-x(t)\n  element chip 0 0 1 1 "kit $t"\nend\ncomponent over\n  text 0 0 "imported"\nend');

    it('uses imported definitions, which local ones override, without listing them', () => {
      const document = doc('component over\n  text 0 0 "local"\nend\nelement chip-x 0 0 1 1 "" t=a\nelement over 0 0 1 1 ""', [kit]);
      expect(document.components.map((c) => c.name)).toEqual(['over']);
      expect(document.pages[0]!.elements).toMatchObject([{ expanded: [{ label: 'kit a' }] }, { expanded: [{ label: 'local' }] }]);
    });

    it('skips an imported component named after a built-in type, with a warning', () => {
      const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
      const [button] = top('element button 0 0 1 1 "Save"', fence('component button\n  text 0 0 "hijacked"\nend'));
      expect(button).toMatchObject({ type: 'button', label: 'Save' });
      expect(warn).toHaveBeenCalledWith('[vimora-imports] Skipping imported component "button": the name is a built-in element type');
    });

    it('ignores imports when parsing raw', () => {
      expect(failure('element chip-x 0 0 1 1 ""', { raw: true, imports: kit })).toMatchObject({ message: 'Unknown element type "chip-x"' });
    });
  });
});
