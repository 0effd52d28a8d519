import { describe, expect, it } from 'vitest';
import { parseDocument } from '../parse';
import { describePage } from './describe';

const pageOf = (text: string) => parseDocument(text, { raw: true }).pages[0];

describe('describePage', () => {
  it.each([
    ['an empty page', '', 'Wireframe Page 1, empty'],
    ['one element with its label', 'element button 0 0 100 30 "Save"', 'Wireframe Page 1: button (Save)'],
    [
      'counts per type, each label once, in order of first appearance',
      'element heading 0 0 100 30 "Sign in"\nelement button 0 40 100 30 "Save"\nelement button 0 80 100 30 "Save"\nelement button 0 120 100 30 ""',
      'Wireframe Page 1: heading (Sign in), 3 × button (Save)',
    ],
    [
      'contents of containers count',
      'row 0 0 300 40\n  element input 0 0 100 30 "Email"\nend',
      'Wireframe Page 1: input (Email)',
    ],
  ])('%s', (_name, text, expected) => {
    expect(describePage(pageOf(text))).toBe(expected);
  });

  it('names at most six kinds, then says how many more', () => {
    const types = ['box', 'card', 'button', 'input', 'label', 'image', 'video', 'avatar'];
    const text = types.map((t, i) => `element ${t} 0 ${i * 50} 40 40 ""`).join('\n');
    expect(describePage(pageOf(text))).toMatch(/, image, and 2 more kinds$/);
  });
});
