import { describe, expect, it } from 'vitest';
import { ELEMENT_TYPES, PALETTE, attributeSchema, defaultFontSize, isElementType, paletteDefaults } from './catalogue';

describe('the element catalogue', () => {
  it('holds 83 distinct types, starting and ending as the suggestions expect', () => {
    expect(new Set(ELEMENT_TYPES).size).toBe(83);
    expect(ELEMENT_TYPES.slice(0, 3)).toEqual(['box', 'card', 'modal']);
    expect(ELEMENT_TYPES.at(-1)).toBe('voice-input');
  });

  it('puts every type in exactly one palette category', () => {
    const listed = PALETTE.flatMap((c) => c.entries.map((e) => e.type));
    expect([...listed].sort()).toEqual([...ELEMENT_TYPES].sort());
    expect(PALETTE.map((c) => c.name)).toEqual([
      'Layout', 'Typography', 'Form', 'Media', 'Content', 'Navigation / overlays', 'Feedback', 'Data viz',
      'Mobile chrome', 'System chrome', 'AR / spatial',
    ]);
  });

  it.each([
    ['button', { w: 120, h: 36, label: 'Button' }],
    ['divider', { w: 300, h: 1, label: '' }],
    ['stepper-input', { w: 120, h: 32, label: '0' }],
    ['mention', { w: 90, h: 22, label: 'name' }],
    ['not-a-type', { w: 120, h: 36, label: '' }],
    ['constructor', { w: 120, h: 36, label: '' }],
  ])('gives a new %s its palette size and label', (type, defaults) => {
    expect(paletteDefaults(type)).toEqual(defaults);
  });

  it.each(['__proto__', 'constructor', 'toString', 'Button', ''])('does not take %j for a type', (name) => {
    expect(isElementType(name)).toBe(false);
  });

  it('offers typed attributes only for catalogue types, enums with their first value as default', () => {
    for (const type of ELEMENT_TYPES) {
      for (const spec of attributeSchema(type)) {
        if (spec.kind === 'enum') expect(spec.default).toBe(spec.values![0]);
      }
    }
    expect(attributeSchema('tooltip')).toEqual([
      { key: 'arrow', kind: 'enum', default: 'top', values: ['top', 'bottom', 'left', 'right'] },
    ]);
    expect(attributeSchema('box')).toEqual([]);
    expect(attributeSchema('toString')).toEqual([]);
  });

  it.each([['heading', 22], ['label', 15], ['button', 13]])('shows %s text at %d px while fontSize is unset', (type, size) => {
    expect(defaultFontSize(type)).toBe(size);
  });
});
