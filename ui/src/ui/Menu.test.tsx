import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { commandItem, Menu, type MenuItem } from './Menu';

afterEach(cleanup);

function open(items: MenuItem[], at = { x: 10, y: 10 }) {
  const onClose = vi.fn();
  render(<Menu label="Page actions" items={items} at={at} onClose={onClose} />);
  return onClose;
}

const item = (label: string, extra: Partial<MenuItem> = {}): MenuItem => ({ label, onSelect: () => {}, ...extra });
const focused = () => document.activeElement?.textContent;
const key = (k: string) => fireEvent.keyDown(document.activeElement ?? document.body, { key: k, code: k });

describe('Menu', () => {
  it('focuses the first enabled item; arrows, Home and End skip disabled items and wrap', () => {
    open([item('Cut', { disabled: true }), item('New subpage'), item('Rename', { disabled: true }), item('Delete', { hint: '⌫' })]);
    expect(focused()).toBe('New subpage');
    key('ArrowDown');
    expect(focused()).toBe('Delete⌫');
    key('ArrowDown');
    expect(focused()).toBe('New subpage');
    key('ArrowUp');
    expect(focused()).toBe('Delete⌫');
    key('Home');
    expect(focused()).toBe('New subpage');
  });

  it('closes before the chosen item runs; a disabled item does nothing', () => {
    const order: string[] = [];
    const onClose = vi.fn(() => order.push('close'));
    render(
      <Menu
        label="Page actions"
        at={{ x: 0, y: 0 }}
        onClose={onClose}
        items={[item('New subpage', { onSelect: () => order.push('new') }), item('Delete', { disabled: true, onSelect: () => order.push('delete') })]}
      />,
    );
    fireEvent.click(screen.getByRole('menuitem', { name: 'Delete' }));
    fireEvent.click(screen.getByRole('menuitem', { name: 'New subpage' }));
    expect(order).toEqual(['close', 'new']);
  });

  it.each([
    ['Escape', () => key('Escape')],
    ['Tab', () => key('Tab')],
    ['a press outside', () => fireEvent.pointerDown(document.body)],
    ['a scroll', () => fireEvent.scroll(window)],
  ])('closes on %s', (_, act) => {
    const onClose = open([item('New subpage')]);
    act();
    expect(onClose).toHaveBeenCalled();
  });

  it('stays inside the window when opened near its edge', () => {
    open([item('New subpage')], { x: 5000, y: 5000 });
    const menu = screen.getByRole('menu');
    const { width, height } = menu.getBoundingClientRect();
    expect(parseFloat(menu.style.left)).toBe(window.innerWidth - width - 4);
    expect(parseFloat(menu.style.top)).toBe(window.innerHeight - height - 4);
  });

  it('enables a command item exactly when its command can run', () => {
    const run = vi.fn(() => true);
    const items = [commandItem('Save', { canRun: () => false, run }, 'Ctrl+S'), commandItem('Sync', { canRun: () => true, run })];
    expect(items.map((i) => i.disabled)).toEqual([true, false]);
    items[1]?.onSelect();
    expect(run).toHaveBeenCalledTimes(1);
  });
});
