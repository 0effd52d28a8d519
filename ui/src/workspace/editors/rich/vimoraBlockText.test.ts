import { describe, expect, it } from 'vitest';
import { parseDocument } from '../../../vimora';
import { blockFromEditor, editorText } from './vimoraBlockText';

describe('a wireframe block and the visual editor', () => {
  it.each([
    ['a named block', { code: 'element box 0 0 10 10 ""', name: 'Login' }],
    ['an unnamed block', { code: 'element box 0 0 10 10 ""', name: null }],
    ['a block with pages of its own', { code: 'component A\n  element box 0 0 1 1 ""\nend\n\n--- One\nelement A 0 0 1 1 ""', name: null }],
  ])('%s comes back from the editor as it went in', (_name, block) => {
    expect(blockFromEditor(editorText(block))).toEqual(block);
  });

  it('keeps definitions and pages the editor wrote as separate fences in one block that still parses', () => {
    const written = '```vimora\ncomponent Card\n  element card 0 0 100 60 ""\nend\n```\n\n```vimora:Home\nelement Card 10 10 100 60 ""\n```';
    const block = blockFromEditor(written);
    expect(block).toEqual({ code: 'component Card\n  element card 0 0 100 60 ""\nend\n\n--- Home\nelement Card 10 10 100 60 ""', name: null });
    const document = parseDocument(block.code);
    expect([document.pages.map((p) => p.name), document.components.map((c) => c.name)]).toEqual([['Home'], ['Card']]);
  });
});
