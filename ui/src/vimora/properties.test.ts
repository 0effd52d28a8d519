// Generated documents: the parser raises nothing but its own error on any
// text, what it accepts survives writing and reading back, and no edit of
// the model leaves text that does not read back.
import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import {
  componentTable, createComponent, deleteComponent, instantiate, promoteToComponent, updateInstanceParams,
} from './componentEdits';
import {
  addElement, duplicateItems, moveItem, removeItems, reorder, resizeItem, setAttr, setLabel, type ResizeEdge, type ZOrder,
} from './edits';
import { ComponentMutationError, VimoraParseError } from './errors';
import { boxOf, isPlaced, type PlacedItem, type VimoraDocument, type VimoraPage } from './model';
import { parseDocument } from './parse';
import { allItems } from './queries';
import { serializeDocument } from './serialize';

const quoted = (text: string) => `"${text.replace(/[\\"\n\t]/g, (c) => ({ '\\': '\\\\', '"': '\\"', '\n': '\\n', '\t': '\\t' })[c]!)}"`;
const label = fc
  .string({ unit: fc.constantFrom('a', 'Z', ' ', '"', '\\', '\n', '\t', '$', '{', '}', '#', '`', 'é', '=', ':', '\r', '\u00a0'), maxLength: 8 })
  .map(quoted);
const ref = fc.constantFrom('a', 'x-1', 'p0e1', 'p0e3', 'p1e2', 'p0f2', 'p0c1', 'save', ':', 'a" b"', 'q.r');
const coord = fc.constantFrom('0', '3', '40', '1e1', '0x10');
const size = fc.oneof(coord, fc.constant('auto'));
const value = fc.constantFrom('1', '0x1f', '1e3', '-0', 'red', '"a b"', '"7"', '', '"x\\"y"', '$t', '${n}', 'Infinity', '1.5', 'a=b', '"  "');
const key = fc.constantFrom('k', 'fontSize', '__proto__', 'constructor', 'toString', 'w', 'data', 'k" y"');
const attrs = fc.array(fc.tuple(key, value).map(([k, v]) => ` ${k}=${v}`), { maxLength: 3 }).map((a) => a.join(''));
const flexItem = fc.subarray([' grow=1', ' shrink=0.5', ' basis=auto', ' align-self=end', ' min-w=3', ' max-h=9']).map((a) => a.join(''));
const container = fc.subarray([' direction=col', ' gap=4', ' padding=2', ' justify=between', ' align=stretch', ' wrap=wrap']).map((a) => a.join(''));
const id = fc.constantFrom('', '#save', '#p0e1', '#p0e7', '#x-1', ' id=save', ' id="sp ace"', ' id=12', ' id=q.r');
const TYPES = ['box', 'card', 'button', 'label', 'tabs', 'chart-bar'];
const type = fc.constantFrom(...TYPES);

type Lines = string[];
const indent = (lines: Lines) => lines.map((l) => `  ${l}`);

/** Statements using the components `names` (each with a default and a `side` slot). */
function statements(names: readonly string[], depth: number): fc.Arbitrary<Lines> {
  const leaf = fc.oneof(
    fc.tuple(type, id, coord, coord, size, size, label, fc.option(label), attrs, flexItem, container).map(
      ([t, i, x, y, w, h, l, note, a, f, c]) => [`element ${t}${i.startsWith('#') ? i : ''} ${x} ${y} ${w} ${h} ${l}${note ? ` ${note}` : ''}${i.startsWith(' ') ? i : ''}${a}${f}${c}`],
    ),
    fc.tuple(coord, coord, label, fc.constantFrom('', ' w=50', ' h=7 id=t', ' w=auto'), attrs).map(([x, y, l, s, a]) => [`text ${x} ${y} ${l}${s}${a}`]),
    fc.tuple(ref, ref, fc.option(label)).map(([f, t, l]) => [`arrow ${f} ${t}${l ? ` ${l}` : ''}`]),
  );
  if (depth === 0) return fc.array(leaf, { maxLength: 4 }).map((ls) => ls.flat());
  const inner = statements(names, depth - 1);
  const blocks = [
    fc.tuple(fc.constantFrom('row', 'col', 'row#bar'), coord, coord, size, size, fc.constantFrom('', ' gap=8', ' align=end justify=around', ' wrap=wrap'), flexItem, inner).map(
      ([k, x, y, w, h, a, f, body]) => [`${k} ${x} ${y} ${w} ${h}${a}${f}`, ...indent(body), 'end'],
    ),
    fc.tuple(type, coord, coord, inner).map(([t, x, y, body]) => [`element ${t} ${x} ${y} 10 10 "" :`, ...indent(body), 'end']),
  ];
  if (names.length > 0) {
    blocks.push(
      fc.tuple(fc.constantFrom(...names), id, coord, coord, size, size, attrs, flexItem, fc.option(fc.tuple(inner, fc.option(inner)))).map(
        ([n, i, x, y, w, h, a, f, fill]) => {
          const head = `element ${n}${i.startsWith('#') ? i : ''} ${x} ${y} ${w} ${h} ""${i.startsWith(' ') ? i : ''}${a}${f}`;
          if (!fill) return [head];
          const [main, side] = fill;
          return [`${head} :`, ...indent(main), ...(side ? indent(['slot side', ...indent(side), 'end']) : []), 'end'];
        },
      ),
    );
  }
  return fc.array(fc.oneof(leaf, ...blocks), { maxLength: 4 }).map((ls) => ls.flat());
}

const COMPONENT_NAMES = ['tile', 'constructor', 'toString', 'card-x'];
const header = fc.constantFrom('', ' w=100', ' h=auto grow=2', ' direction=row gap=4', ' direction=col align=end w=auto');

/** A document of definitions (each may use the ones before it) and pages. */
const documentText = fc
  .tuple(fc.integer({ min: 0, max: COMPONENT_NAMES.length }), fc.boolean())
  .chain(([count, bare]) => {
    const names = COMPONENT_NAMES.slice(0, count);
    const definitions = fc.tuple(
      ...names.map((name, i) =>
        fc.tuple(header, statements(names.slice(0, i), 1)).map(([h, body]) => [`component ${name}(t, n, __proto__)${h}`, ...indent([...body, 'slot', 'slot side']), 'end']),
      ),
    );
    const pages = fc.array(fc.tuple(fc.option(fc.constantFrom('Home', 'Two words', 'Page 1')), statements(names, 2)), { minLength: 1, maxLength: 3 });
    return fc.tuple(definitions, pages).map(([defs, ps]) =>
      bare
        ? [...defs.flat(), ...ps.flatMap(([name, body]) => [`--- ${name ?? ''}`, ...body])].join('\n')
        : ['```vimora', ...defs.flat(), '```', ...ps.flatMap(([name, body]) => [`\`\`\`vimora${name ? `:${name}` : ''}`, ...body, '```'])].join('\n'),
    );
  });

/** Text mangled the way half-typed or generated text is. */
const mangled = fc.tuple(documentText, fc.array(fc.tuple(fc.nat(), fc.nat(), fc.string({ maxLength: 6 })), { maxLength: 4 })).map(([text, edits]) =>
  edits.reduce((t, [at, cut, insert]) => t.slice(0, at % (t.length + 1)) + insert + t.slice((at % (t.length + 1)) + (cut % 5)), text),
);

function parsesOrRefuses(text: string): ReturnType<typeof parseDocument> | undefined {
  try {
    return parseDocument(text);
  } catch (error) {
    if (error instanceof VimoraParseError) return undefined;
    throw error;
  }
}

describe('generated text', () => {
  it('raises nothing but VimoraParseError, whatever the text', () => {
    const anyText = fc.string({ unit: fc.constantFrom(...'element text arrow row col end component slot #:="\\`-\n\t 0123 auto box'.split('')), maxLength: 200 });
    fc.assert(fc.property(fc.oneof(documentText, mangled, anyText), (text) => void parsesOrRefuses(text)), { numRuns: 1000 });
  }, 60_000);

  it('mostly generates documents that parse, so the round trips below test something', () => {
    const accepted = fc.sample(documentText, { numRuns: 200, seed: 7 }).filter((t) => parsesOrRefuses(t));
    expect(accepted.length).toBeGreaterThan(120);
  });

  it.each(['markdown', 'plain'] as const)('comes back the same after writing it in %s and reading it again', (format) => {
    fc.assert(
      fc.property(fc.oneof(documentText, mangled), (text) => {
        const document = parsesOrRefuses(text);
        if (!document) return;
        const written = serializeDocument(document, { format });
        const again = parseDocument(written);
        expect(again).toEqual(document);
        expect(serializeDocument(again, { format })).toBe(written);
      }),
      { numRuns: 500 },
    );
  }, 60_000);
});

describe('edits on a parsed document', () => {
  const start = [
    '```vimora', 'component holder(t)', '  text 0 0 "$t"', '  slot', '  slot side', 'end', 'component uses', '  element holder 0 0 1 1 "" t=1', 'end', '```',
    '```vimora:Home',
    'element card#k 10 10 100 100 "Hi $t" :', '  text 0 0 "in"', 'end',
    'row 0 0 auto 40 gap=4', '  element button 0 0 1 1 "a"', '  element holder 0 0 1 1 "" :', '    text 0 0 "d"', '    slot side',
    '      element holder 1 1 1 1 ""', '    end', '  end', 'end',
    'element uses 5 5 auto auto ""', 'arrow k p0f4', '```',
    '```vimora:Other', 'element holder#h 0 0 1 1 "" t=x', '```',
  ].join('\n');

  const number = fc.oneof(fc.integer({ min: -300, max: 300 }), fc.double());
  const text = fc.string({ maxLength: 6 });
  /** An edit of `page`, picking items by index among its top-level (`top`) or all (`deep`) items. */
  type Edit = (document: VimoraDocument, page: VimoraPage, top: PlacedItem[], deep: string[]) => unknown;
  const at = <T>(list: readonly T[], n: number): T => list[n % list.length]!;
  const edit = fc.oneof(
    fc.tuple(fc.constantFrom('box', 'button', 'nope', 'constructor'), number, number, number)
      .map(([type, x, y, w]): Edit => (_, page) => addElement(page, type, x, y, { w })),
    fc.tuple(fc.nat(), number, number).map(([n, dx, dy]): Edit => (_, __, top) => top.length && moveItem(at(top, n), dx, dy)),
    fc.tuple(fc.nat(), fc.constantFrom<ResizeEdge>('nw', 'n', 'ne', 'e', 'se', 's', 'sw', 'w'), number, number).map(
      ([n, edge, dx, dy]): Edit => (_, __, top) => top.length && resizeItem(at(top, n), edge, dx, dy, boxOf(at(top, n))),
    ),
    fc.tuple(fc.nat(), fc.nat()).map(([n, m]): Edit => (document, _, top, deep) => removeItems(document.pages, [at(deep, n), top[m % (top.length || 1)]?.id ?? ''])),
    fc.nat().map((n): Edit => (_, page, top) => top.length && duplicateItems(page, [at(top, n).id])),
    fc.tuple(fc.nat(), text).map(([n, label]): Edit => (document, _, __, deep) => setLabel(document.pages, at(deep, n), label)),
    fc.tuple(fc.nat(), fc.constantFrom('k', 'grow', 'id', 'direction', '__proto__', 'a b', 'x=y', '"q', ''), fc.option(fc.oneof(text, number), { nil: undefined })).map(
      ([n, key, value]): Edit => (document, _, __, deep) => setAttr(document.pages, at(deep, n), key, value),
    ),
    fc.tuple(fc.nat(), fc.constantFrom<ZOrder>('front', 'back', 'forward', 'backward')).map(
      ([n, how]): Edit => (document, _, top) => top.length && reorder(document.pages, [at(top, n).id], how),
    ),
    fc.tuple(fc.constantFrom('fresh', 'holder', 'box', '9x'), fc.array(fc.constantFrom('a', ' b', '', '1'))).map(
      ([name, params]): Edit => (document) => createComponent(document, { name, params }),
    ),
    fc.tuple(fc.constantFrom('holder', 'uses', 'fresh'), fc.boolean()).map(
      ([name, deleteInstances]): Edit => (document) => deleteComponent(document, name, { deleteInstances }),
    ),
    fc.tuple(fc.constantFrom('holder', 'uses', 'fresh', 'nope'), number, number).map(
      ([name, x, y]): Edit => (document, page) => instantiate(document, page, name, x, y),
    ),
    fc.tuple(fc.nat(), fc.dictionary(fc.constantFrom('t', 'grow', '__proto__', 'x y'), text)).map(
      ([n, params]): Edit => (document, _, __, deep) => updateInstanceParams(document.pages, at(deep, n), params, componentTable(document)),
    ),
    fc.tuple(fc.constantFrom('made', 'holder', 'button'), fc.nat(), fc.nat(), fc.option(fc.array(fc.constantFrom('t', 'a', '$', '')), { nil: undefined })).map(
      ([name, n, m, params]): Edit => (document, page, top) =>
        top.length && promoteToComponent(document, page, { name, ids: [at(top, n).id, at(top, m).id], params }),
    ),
  );

  it('never leave text that does not read back', () => {
    fc.assert(
      fc.property(fc.nat(), fc.array(edit, { maxLength: 24 }), (pageIndex, edits) => {
        const document = parseDocument(start);
        for (const change of edits) {
          const page = at(document.pages, pageIndex);
          const top = page.elements.filter(isPlaced);
          try {
            change(document, page, top, [...allItems(page.elements, true)].map((i) => i.id).concat('none'));
          } catch (error) {
            if (!(error instanceof ComponentMutationError)) throw error;
          }
          expect(() => parseDocument(serializeDocument(document))).not.toThrow();
        }
      }),
      { numRuns: 400 },
    );
  }, 60_000);
});
