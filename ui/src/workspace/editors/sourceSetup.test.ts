import { ensureSyntaxTree, StreamLanguage } from '@codemirror/language';
import { EditorState } from '@codemirror/state';
import { describe, expect, it } from 'vitest';
import { fenceWord, sourceExtensions } from './sourceSetup';

describe('fenced languages in the source editor', () => {
  it.each([
    ['vimora', 'vimora'],
    ['vimora:Login', 'vimora'],
    ['vimora  title', 'vimora'],
    ['ts', 'ts'],
    ['', ''],
  ])('the info string %j names %j', (info, word) => {
    expect(fenceWord(info)).toBe(word);
  });

  it('a plugged-in language takes the fences its word names, and only those', () => {
    const hashComments = StreamLanguage.define({
      token: (stream) => (stream.skipToEnd(), 'keyword'),
      languageData: { commentTokens: { line: '#' } },
    });
    const doc = '```vimora:Login\nrow\n```\n\n```js\nrow\n```\n';
    const state = EditorState.create({
      doc,
      extensions: sourceExtensions({
        onChange: () => {},
        onSave: () => {},
        language: { fences: new Map([['vimora', hashComments]]), extensions: [] },
      }),
    });
    ensureSyntaxTree(state, doc.length, 5000);
    const lineComment = (at: number) => state.languageDataAt<{ line?: string }>('commentTokens', at)[0]?.line;
    expect(lineComment(doc.indexOf('row') + 1)).toBe('#');
    expect(lineComment(doc.lastIndexOf('row') + 1)).toBeUndefined();
  });
});
