import { describe, expect, it } from 'vitest';
import { dictFrom } from './dict';
import type { PrimitiveElement, VimoraDocument } from './model';
import { parseDocument } from './parse';
import { serializeDocument } from './serialize';

const fence = (body: string, name?: string) => '```vimora' + (name !== undefined ? `:${name}` : '') + '\n' + body + '\n```';
/** The page body the writer gives for text that parses as one page. */
const rewritten = (text: string) => serializeDocument(parseDocument(fence(text))).replace(/^```vimora:Page 1\n|\n```$/g, '');

const box = (id: string, extra: Partial<PrimitiveElement> = {}): PrimitiveElement => ({
  id, type: 'box', x: 0, y: 0, w: 1, h: 1, label: '', attrs: dictFrom([]), ...extra,
});
const onePage = (...elements: VimoraDocument['pages'][0]['elements']): VimoraDocument => ({
  pages: [{ id: 'p0', name: 'Page 1', elements, arrows: [] }],
  components: [],
});

describe('writing statements', () => {
  it.each([
    ['text as an element label', 'text 5 5 "Hi"', 'element label 5 5 200 24 "Hi"'],
    ['auto sizes of a primitive as 0', 'element box 0 0 auto auto ""', 'element box 0 0 0 0 ""'],
    ['escapes in labels and notes; an empty note dropped', String.raw`element label 0 0 1 1 "a\"b\\c\nd	e" ""`, String.raw`element label 0 0 1 1 "a\"b\\c\nd\te"`],
    ['container, then flex-item fields, then attributes in order', 'element card 0 0 1 1 "" z=1 grow=2 wrap=wrap direction=row max-h=3 name="a b" q=x\\y',
      'element card 0 0 1 1 "" direction=row wrap=wrap grow=2 max-h=3 z=1 name="a b" q="x\\\\y"'],
    ['numbers as numbers', 'element box 0 0 1 1 "" hex=0x10 e=1e21 neg=-0', 'element box 0 0 1 1 "" hex=16 e=1e+21 neg=-0'],
    ['rows with only their non-default values', 'row 0 0 auto 40\nend\ncol 1 2 3 auto gap=4 padding=2 align=middle justify=end wrap=wrap shrink=1\nend',
      'row 0 0 auto 40\nend\ncol 1 2 3 auto gap=4 padding=2 align=middle justify=end wrap=wrap shrink=1\nend'],
    ['children indented by two spaces', 'element card 0 0 1 1 "" :\nrow 0 0 1 1\ntext 0 0 "x"\nend\nend',
      'element card 0 0 1 1 "" :\n  row 0 0 1 1\n    element label 0 0 200 24 "x"\n  end\nend'],
    ['an empty children block kept', 'element card 0 0 1 1 "" :\nend', 'element card 0 0 1 1 "" :\nend'],
    ['arrows after the items, with their labels', 'element box 0 0 1 1 ""\narrow p0e1 x "go"\narrow x p0e1', 'element box 0 0 1 1 ""\narrow p0e1 x "go"\narrow x p0e1'],
  ])('%s', (_, text, written) => {
    expect(rewritten(text)).toBe(written);
  });

  it('writes instances against their definition: sizes as auto where they are its defaults, then params and slots', () => {
    const text = [
      'component tile(t) w=100 grow=1', '  slot', '  slot side', 'end',
      'element tile 5 5 auto 40 "" t="a b" n=7 :', 'text 0 0 "in"', 'slot side', 'text 1 1 "s"', 'end', 'end',
      'element tile 0 0 120 auto "" grow=2 shrink=1',
    ].join('\n');
    expect(serializeDocument(parseDocument(fence(text)))).toBe([
      '```vimora', 'component tile(t) w=100 grow=1', '  slot', '  slot side', 'end', '```', '',
      '```vimora:Page 1',
      'element tile 5 5 auto 40 "" t="a b" n=7 :', '  element label 0 0 200 24 "in"', '  slot side', '    element label 1 1 200 24 "s"', '  end', 'end',
      'element tile 0 0 120 auto "" grow=2 shrink=1', '```',
    ].join('\n'));
  });

  it('writes a definition header with its shell and defaults, and its body one level deep', () => {
    const text = 'component bar(a, b) direction=col padding=2 gap=0 align=start justify=around wrap=wrap h=auto basis=auto\n  text 0 0 "$a"\n  arrow p0e1 p0e1\nend';
    expect(serializeDocument(parseDocument(fence(text)), { format: 'plain' })).toBe(
      'component bar(a, b) direction=col padding=2 justify=around wrap=wrap h=auto basis=auto\n  element label 0 0 200 24 "$a"\n  arrow p0e1 p0e1\nend\n\n--- Page 1\n# (empty page)',
    );
  });

  it.each([
    ['markdown', '```vimora:A\nelement box 0 0 1 1 ""\n```\n\n```vimora:B\n# (empty page)\n```'],
    ['plain', '--- A\nelement box 0 0 1 1 ""\n\n--- B\n# (empty page)'],
  ] as const)('writes every page in %s, an empty one with a line that keeps it', (format, written) => {
    const document: VimoraDocument = {
      pages: [{ id: 'p0', name: 'A', elements: [box('p0e1')], arrows: [] }, { id: 'p1', name: 'B', elements: [], arrows: [] }],
      components: [],
    };
    expect(serializeDocument(document, { format })).toBe(written);
    expect(parseDocument(written)).toEqual(document);
  });
});

describe('ids', () => {
  it.each([
    ['the id the position gives is left out', 'p0e1', 'element box 0 0 1 1 ""'],
    ['an automatic-looking id from another position is written', 'p0e7', 'element box#p0e7 0 0 1 1 ""'],
    ['an automatic-looking id of another page is written', 'p3e1', 'element box#p3e1 0 0 1 1 ""'],
    ['an identifier is written after the type', 'save', 'element box#save 0 0 1 1 ""'],
    ['any other text goes through id=', 'has space', 'element box 0 0 1 1 "" id="has space"'],
    ['a dotted id too', 'card.p0e1', 'element box 0 0 1 1 "" id=card.p0e1'],
  ])('%s', (_, id, line) => {
    const document = onePage(box(id));
    const text = serializeDocument(document);
    expect(text).toBe(fence(line, 'Page 1'));
    expect(parseDocument(text)).toEqual(document);
  });

  it.each([
    ['element', box('12')],
    ['flex container', { kind: 'flex-container', id: '1e3', direction: 'row', x: 0, y: 0, w: 1, h: 1, padding: 0, gap: 0, justify: 'start', align: 'middle', wrap: 'nowrap', children: [] }],
    ['component instance', { kind: 'component-instance', id: ' 7 ', componentName: 'c', x: 0, y: 0, w: 1, h: 1, params: dictFrom([]), expanded: [] }],
  ] as const)('refuses a%s id that would read back as a number', (what, item) => {
    const id = (item as { id: string }).id;
    expect(() => serializeDocument(onePage(item as never))).toThrow(`Cannot serialize ${what} with id "${id}": ids must match [A-Za-z][A-Za-z0-9_-]*`);
  });

  it('writes arrows where they keep their ids, so items keep theirs without #ids', () => {
    const text = 'element box 0 0 1 1 ""\narrow a b\nrow 0 0 1 1\n  arrow c d\n  element box 0 0 1 1 ""\nend\nelement box 0 0 1 1 ""';
    const document = parseDocument(fence(text));
    expect(rewritten(text)).toBe(text);
    expect(parseDocument(serializeDocument(document))).toEqual(document);
  });

  it('writes ids for slot content that is written in another order than it was read', () => {
    const text = 'component c\n  slot side\n  slot\nend\nelement c 0 0 1 1 "" :\n  slot side\n    text 0 0 "s"\n  end\n  text 0 0 "d"\nend';
    const document = parseDocument(fence(text));
    const again = serializeDocument(document);
    expect(again).toContain('  element label#p0e3 0 0 200 24 "d"\n  slot side\n    element label#p0e2 0 0 200 24 "s"');
    expect(parseDocument(again)).toEqual(document);
  });

  it('renumbers an arrow whose position is gone, still writing text that parses', () => {
    const document = parseDocument(fence('element box 0 0 1 1 ""\nelement box 0 0 1 1 ""\narrow p0e1 p0e2\narrow p0e2 p0e1'));
    const page = document.pages[0]!;
    page.elements.shift();
    page.arrows.shift();
    expect(parseDocument(serializeDocument(document)).pages[0]!.arrows).toEqual([{ id: 'p0a2', from: 'p0e2', to: 'p0e1' }]);
  });
});

describe('what cannot be written', () => {
  it.each([
    ['an attribute the parser would take as a field', onePage(box('p0e1', { attrs: dictFrom([['grow', 'x']]) })), 'Cannot serialize attribute "grow" of "p0e1"'],
    ['an attribute key with =', onePage(box('p0e1', { attrs: dictFrom([['a=b', 1]]) })), 'Cannot serialize attribute "a=b" of "p0e1"'],
    ['a page name on two lines', { pages: [{ id: 'p0', name: 'a\nb', elements: [], arrows: [] }], components: [] }, 'Cannot serialize page name "a\nb"'],
    ['an empty arrow end', { pages: [{ id: 'p0', name: 'A', elements: [], arrows: [{ id: 'p0a1', from: '', to: 'x' }] }], components: [] }, 'Cannot serialize arrow end ""'],
  ])('%s', (_, document, message) => {
    expect(() => serializeDocument(document as VimoraDocument)).toThrow(message);
  });

  it('writes keys and arrow ends that need quoting as words that read back', () => {
    const document = parseDocument(fence('element box 0 0 1 1 "" k" y"=1 :""=2\narrow a" b" :""'));
    expect(Object.keys((document.pages[0]!.elements[0] as PrimitiveElement).attrs)).toEqual(['k y', ':']);
    expect(document.pages[0]!.arrows[0]).toMatchObject({ from: 'a b', to: ':' });
    expect(parseDocument(serializeDocument(document))).toEqual(document);
  });
});
