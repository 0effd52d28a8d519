// A move or a resize lays out only the item it changed. Its boxes, and those of
// everything else, must be what laying out the whole document gives: in place,
// and from the text written out and read again.
import { beforeAll, describe, expect, it } from 'vitest';
import { applyFlexLayout, initYoga } from '../layout';
import type { Box, VimoraDocument, VimoraPage } from '../model';
import { parseDocument } from '../parse';
import { allItems } from '../queries';
import { flatten } from '../render/flatten';
import { VimoraEditorController } from './controller';

beforeAll(() => initYoga());

const COMPONENTS = [
  'component bar(label) direction=row gap=4 align=middle',
  '  element label#l 0 0 60 20 "$label"',
  '  element input#i 0 0 auto 30 "" grow=1',
  'end',
  'component tile(title)',
  '  element card#c 0 0 180 100 "$title"',
  '  row#r 10 40 160 40 gap=6',
  '    element chip#a 0 0 50 20 "x"',
  '    element chip#b 0 0 50 20 "y"',
  '  end',
  '  element bar#inner 10 80 160 20 "" label=in',
  'end',
  'component frame',
  '  element window-frame#w 0 0 300 200 ""',
  '  slot',
  'end',
].join('\n');

const PAGE = [
  'element button#btn 20 20 100 32 "Go"',
  'element card#block 200 20 200 150 "" direction=col padding=8 :',
  '  element box#b1 0 0 50 20 ""',
  '  element box#b2 0 0 50 20 "" grow=1',
  'end',
  'element card#loose 420 20 120 120 "" :',
  '  element box#l1 10 40 20 20 ""',
  'end',
  'row#row 20 200 400 40 gap=8 justify=between',
  '  element chip#c1 0 0 80 24 "a"',
  '  element bar#nested 0 0 200 32 "" label=n grow=1',
  'end',
  'col#col 460 200 auto auto gap=4 padding=6',
  '  element label#k1 0 0 90 20 "k"',
  '  element tile#deep 0 0 180 100 "" title=d',
  'end',
  'element bar#shell 20 300 300 40 "" label=s',
  'element tile#plain 340 300 180 100 "" title=p',
  'element frame#slotted 20 420 300 200 "" :',
  '  element button#inside 40 60 80 30 "In"',
  '  row#slotrow 40 120 200 30 gap=4',
  '    element chip#s1 0 0 40 20 "s"',
  '  end',
  'end',
  'element box#last 600 600 40 40 ""',
].join('\n');

const TEXT = `\`\`\`vimora\n${COMPONENTS}\n${PAGE}\n\`\`\`\n\n\`\`\`vimora:Other\nelement tile#elsewhere 10 10 180 100 "" title=o\n\`\`\``;

/** Every box layout gave and every box drawn, by the item's place in its page. */
function boxes(pages: readonly VimoraPage[]): Record<string, Box | undefined> {
  const out: Record<string, Box | undefined> = {};
  for (const page of pages) {
    let n = 0;
    for (const item of allItems(page.elements, true)) out[`${page.id}/${n++}:${item.id}`] = item.computed;
    flatten(page).forEach(({ el, box }, i) => (out[`${page.id}/drawn ${i}:${el.id}`] = { ...box }));
  }
  return out;
}

/** The whole document read again from the editor's text and laid out in one pass. */
const fromText = (editor: VimoraEditorController): VimoraDocument => applyFlexLayout(parseDocument(editor.code));

type Step = (editor: VimoraEditorController) => unknown;
const move = (ids: string[], dx: number, dy: number): Step => (editor) => editor.move(ids, dx, dy, { commit: false });
const resize = (id: string, edge: 'nw' | 'se' | 'e', dx: number, dy: number): Step => (editor) =>
  editor.resize(id, edge, dx, dy, editor.boxOf(id)!, { commit: false });

describe('a drag lays out only what it moved', () => {
  it.each<[string, Step[]]>([
    ['a primitive', [move(['btn'], 7, 3)]],
    ['a primitive whose children flow', [move(['block'], -11, 40)]],
    ['a primitive whose children stay where written', [move(['loose'], 5, 5)]],
    ['a row holding an instance with a shell', [move(['row'], 13, -2)]],
    ['an auto-sized column holding an instance without one', [move(['col'], -30, 9)]],
    ['an instance with a shell', [move(['shell'], 4, 4)]],
    ['an instance without a shell, with one nested that has', [move(['plain'], 25, -17)]],
    ['an instance with slot content', [move(['slotted'], 3, 30)]],
    ['several at once', [move(['btn', 'plain', 'row', 'shell'], 2, 2)]],
    ['past the top-left corner', [move(['btn', 'plain'], -500, -500)]],
    ['back and forth, as a drag goes', [1, 2, 3, -4, -5, 6, 7].map((d) => move(['plain', 'col'], d, -d))],
    ['a resize of an instance without a shell from its top-left corner', [resize('plain', 'nw', -8, 12)]],
    ['a resize of an instance with a shell', [resize('shell', 'e', 60, 0)]],
    ['a resize of a row', [resize('row', 'se', -40, 10)]],
    ['a resize of a primitive whose children flow', [resize('block', 'se', 30, 30), move(['block'], 1, 1)]],
  ])('%s', (_, steps) => {
    const editor = new VimoraEditorController({ code: TEXT });
    expect(editor.parseError).toBeUndefined();
    editor.beginTransaction();
    for (const step of steps) expect(step(editor)).toBe(true);
    const afterDrag = boxes(editor.doc.pages);
    expect(afterDrag).toEqual(boxes(fromText(editor).pages));
    editor.relayout();
    expect(boxes(editor.doc.pages)).toEqual(afterDrag);
  });

  it('lays out a component body as a whole pass would while it is edited', () => {
    const editor = new VimoraEditorController({ code: TEXT });
    editor.enterComponentEditMode('tile');
    for (const [id, d] of [['r', 9], ['inner', -4], ['c', 3]] as const) expect(editor.move([id], d, d, { commit: false })).toBe(true);
    expect(editor.resize('r', 'se', 20, 5, editor.boxOf('r')!, { commit: false })).toBe(true);
    const pages = () => [...editor.doc.pages, editor.currentPage];
    const afterDrag = boxes(pages());
    editor.relayout();
    expect(boxes(pages())).toEqual(afterDrag);
  });
});
