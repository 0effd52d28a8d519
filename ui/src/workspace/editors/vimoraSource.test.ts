import { ensureSyntaxTree } from '@codemirror/language';
import { diagnosticCount, forEachDiagnostic, nextDiagnostic, type Diagnostic } from '@codemirror/lint';
import { EditorState, Text } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import { classHighlighter, highlightTree } from '@lezer/highlight';
import { act } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { sourceExtensions } from './sourceSetup';
import { fixAtCursor, LINT_DELAY_MS, vimoraDiagnostics, vimoraLanguage, vimoraSource } from './vimoraSource';

/** Each highlighted stretch of a wireframe line as "text:kind". */
function tokens(line: string): string[] {
  const state = EditorState.create({ doc: line, extensions: vimoraLanguage });
  const out: string[] = [];
  highlightTree(ensureSyntaxTree(state, line.length, 5000)!, classHighlighter, (from, to, classes) =>
    out.push(`${line.slice(from, to)}:${classes.replace('tok-', '')}`),
  );
  return out;
}

describe('wireframe highlighting', () => {
  it.each([
    ['element button#save 10 -5.5 "Sa\\"ve"', ['element:keyword', 'button:variableName', '#:operator', 'save:variableName', '10:number', '-5.5:number', '"Sa\\"ve":string']],
    ['row 0 0 auto 40 gap=8', ['row:keyword', '0:number', '0:number', 'auto:variableName', '40:number', 'gap:propertyName', '=:operator', '8:number']],
    ['  # a note "quoted"', ['# a note "quoted":comment']],
    ['end # not a comment', ['end:keyword', '#:operator', 'not:variableName', 'a:variableName', 'comment:variableName']],
    ['text 1 2 "open \\', ['text:keyword', '1:number', '2:number', '"open \\:string']],
    ['slot my_slot-2 :', ['slot:keyword', 'my_slot-2:variableName']],
  ])('%j', (line, expected) => {
    expect(tokens(line)).toEqual(expected);
  });

  it('a vimora fence in the page carries the wireframe comment marker', () => {
    const doc = '# Title\n\n```vimora:Login\n# note\nelement box 0 0 1 1 ""\n```\n';
    const state = EditorState.create({ doc, extensions: sourceExtensions({ onChange: () => {}, onSave: () => {}, language: vimoraSource }) });
    ensureSyntaxTree(state, doc.length, 5000);
    expect(state.languageDataAt<{ line?: string }>('commentTokens', doc.indexOf('element') + 1)[0]?.line).toBe('#');
  });
});

describe('wireframe diagnostics', () => {
  const shape = (d: Diagnostic) => ({ from: d.from, to: d.to, severity: d.severity, source: d.source, actions: d.actions?.map((a) => a.name) });

  it.each([
    ['a range', 'x\nelement button 10 10 120 "Save"', { from: 27, to: 33, severity: 'error', source: 'vimora/missing-coord', actions: undefined }],
    ['an empty range before more text, widened forward', 'element button 10 10 120 36 id=x', { from: 27, to: 28, severity: 'error', source: 'vimora/missing-label', actions: ['insert `""` after H'] }],
    ['an empty range at the end, widened backward', 'element button 10 10 120 36', { from: 26, to: 27, severity: 'error', source: 'vimora/missing-label', actions: ['insert `""` after H'] }],
    ['an unclosed string', 'text 0 0 "Hi', { from: 9, to: 12, severity: 'warning', source: 'vimora/unterminated-string', actions: ['append closing `"`'] }],
  ])('%s', (_, text, expected) => {
    expect(vimoraDiagnostics(Text.of(text.split('\n'))).map(shape)).toEqual([expected]);
  });
});

describe('lint in the source editor', () => {
  let view: EditorView | undefined;
  afterEach(() => {
    view?.destroy();
    vi.useRealTimers();
  });

  function editor(doc: string) {
    vi.useFakeTimers();
    view = new EditorView({
      parent: document.body,
      state: EditorState.create({ doc, extensions: sourceExtensions({ onChange: () => {}, onSave: () => {}, language: vimoraSource }) }),
    });
    return view;
  }
  const settle = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));
  const diagnostics = (v: EditorView) => {
    const found: Diagnostic[] = [];
    forEachDiagnostic(v.state, (d) => found.push(d));
    return found;
  };

  it('lints once typing has paused, and the fix repairs the line and gives the focus back', async () => {
    const v = editor('```vimora\nelement box 0 0 10 10 ""\n```\n');
    await settle(LINT_DELAY_MS);
    expect(diagnosticCount(v.state)).toBe(0);

    v.dispatch({ changes: { from: v.state.doc.line(2).to, insert: '\nrow -5 10.6 auto 40\nend' } });
    await settle(LINT_DELAY_MS - 60);
    expect(diagnosticCount(v.state)).toBe(0);
    await settle(60);
    expect(diagnostics(v).map((d) => d.source)).toEqual(['vimora/bad-coord', 'vimora/bad-coord']);

    diagnostics(v)[0]!.actions![0]!.apply(v, 0, 0);
    expect(v.state.doc.line(3).text).toBe('row 0 11 auto 40');
    expect(v.hasFocus).toBe(true);
    await settle(LINT_DELAY_MS);
    expect(diagnosticCount(v.state)).toBe(0);
  });

  it('by keyboard: F8 goes to the next issue, Ctrl+. runs its fix, and does nothing away from an issue', async () => {
    const v = editor('element box 0 0 1 1 ""\nelement button 10 10 120 36 id=x\n');
    await settle(LINT_DELAY_MS);
    expect(fixAtCursor(v)).toBe(false);
    expect(nextDiagnostic(v)).toBe(true);
    expect(fixAtCursor(v)).toBe(true);
    expect(v.state.doc.line(2).text).toBe('element button 10 10 120 36 "" id=x');
  });

  it('a fix whose line is gone changes nothing', async () => {
    const v = editor('x\ntext 0 0 "Hi');
    await settle(LINT_DELAY_MS);
    const [stale] = diagnostics(v);
    v.dispatch({ changes: { from: 0, to: v.state.doc.length, insert: 'y' } });
    stale!.actions![0]!.apply(v, 0, 0);
    expect(v.state.doc.toString()).toBe('y');
  });
});
