import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeBackend, type FakeCommands } from '../../test/fakeBackend';
import { PropertiesPanel } from './PropertiesPanel';

const ROOT = '/home/me/site';

function show(initial: string, commands: FakeCommands = {}) {
  const backend = installFakeBackend({ list_assets: () => ['_assets/hero.png'], ...commands });
  const texts: string[] = [];
  const onError = vi.fn();
  function Page() {
    const [text, setText] = useState(initial);
    return (
      <PropertiesPanel
        projectRoot={ROOT}
        text={text}
        onChange={(t) => {
          texts.push(t);
          setText(t);
        }}
        onError={onError}
      />
    );
  }
  render(<Page />);
  return { backend, texts, last: () => texts.at(-1), onError };
}

afterEach(() => {
  cleanup();
  delete window.webkit;
});

describe('properties panel', () => {
  it('writes the title on every keystroke and removes it when emptied', () => {
    const { texts } = show('# Body\n');
    const title = screen.getByRole('textbox', { name: 'Title' });
    expect((title as HTMLInputElement).placeholder).toBe('Untitled');
    fireEvent.change(title, { target: { value: 'Setup: step 1' } });
    fireEvent.change(title, { target: { value: '' } });
    expect(texts).toEqual(['---\ntitle: "Setup: step 1"\n---\n\n# Body\n', '# Body\n']);
  });

  describe('icon picker', () => {
    const openPicker = async () => {
      fireEvent.click(screen.getByRole('button', { name: 'Pick page icon' }));
      const popover = screen.getByRole('dialog', { name: 'Page icon' });
      await within(popover).findByText('Showing first 200 matches — keep typing to narrow');
      return popover;
    };
    const search = (popover: HTMLElement, query: string) =>
      fireEvent.change(within(popover).getByRole('searchbox', { name: 'Search icons…' }), { target: { value: query } });

    it.each([
      ['zzqx', 'No icons match "zzqx".', '0 icons'],
      ['ROCKET', null, '1 icon'],
      ['snowflake', null, '2 icons'],
    ])('searching %j', async (query, message, footer) => {
      show('Body');
      const popover = await openPicker();
      expect(within(popover).getAllByRole('button')).toHaveLength(200);
      search(popover, query);
      expect(within(popover).getByText(footer)).toBeTruthy();
      if (message) expect(within(popover).getByText(message)).toBeTruthy();
    });

    it('stores the chosen icon, closes, gives the focus back, and clears it with ×', async () => {
      const { last } = show('---\ntitle: T\n---\nBody');
      const square = screen.getByRole('button', { name: 'Pick page icon' });
      expect(square.title).toBe('Pick an icon');
      expect(square.textContent).toBe('none');
      const popover = await openPicker();
      search(popover, 'rocket');
      fireEvent.click(within(popover).getByRole('button', { name: 'Rocket' }));
      expect(last()).toBe('---\ntitle: T\nicon: Rocket\n---\nBody');
      expect(screen.queryByRole('dialog')).toBeNull();
      expect(document.activeElement).toBe(square);
      expect(square.title).toBe('Icon: Rocket');

      fireEvent.click(screen.getByRole('button', { name: 'Clear icon' }));
      expect(last()).toBe('---\ntitle: T\n---\nBody');
      expect(screen.queryByRole('button', { name: 'Clear icon' })).toBeNull();
    });

    it('closes on Escape and on a press outside', async () => {
      show('Body');
      await openPicker();
      fireEvent.keyDown(document.activeElement!, { key: 'Escape' });
      expect(screen.queryByRole('dialog')).toBeNull();
      await openPicker();
      fireEvent.pointerDown(document.body);
      expect(screen.queryByRole('dialog')).toBeNull();
    });
  });

  describe('banner picker', () => {
    const BANNERED = '---\ntitle: T\nbanner: _assets/hero.png\nbannerPosition: 10% 20%\nvimora:\n  import:\n    - kit.md\n---\n\nBody';

    it.each([
      [100, 64, '50% 50%'],
      [0, 128, '0% 100%'],
      [33, 10, '17% 8%'],
    ])('a click at (%i, %i) of the preview sets the focal point %s', (x, y, position) => {
      const { last } = show(BANNERED);
      const preview = screen.getByRole('button', { name: 'Banner focal point' });
      expect(preview.title).toBe('Click to set focal point');
      preview.getBoundingClientRect = () => ({ left: 0, top: 0, width: 200, height: 128, right: 200, bottom: 128, x: 0, y: 0, toJSON: () => ({}) });
      fireEvent.click(preview, { clientX: x, clientY: y, detail: 1 });
      expect(last()).toBe(BANNERED.replace('10% 20%', position));
    });

    it('removing the banner removes both keys and nothing else', () => {
      const { last } = show(BANNERED);
      fireEvent.click(screen.getByRole('button', { name: 'Remove banner' }));
      expect(last()).toBe('---\ntitle: T\nvimora:\n  import:\n    - kit.md\n---\n\nBody');
      expect(screen.getByRole('button', { name: 'Click to pick or drop image' })).toBeTruthy();
    });

    it('sets a banner picked from the library, centred', async () => {
      const { last } = show('Body');
      fireEvent.click(screen.getByRole('button', { name: 'Click to pick or drop image' }));
      fireEvent.click(await screen.findByRole('button', { name: 'hero.png' }));
      expect(last()).toBe('---\nbanner: _assets/hero.png\nbannerPosition: 50% 50%\n---\n\nBody');
      expect(screen.queryByRole('dialog')).toBeNull();
    });

    it.each([
      ['uploads a dropped image', () => '_assets/drop.png', '---\nbanner: _assets/drop.png\nbannerPosition: 50% 50%\n---\n\nBody', null],
      ['reports a failed upload', () => Promise.reject('Read-only file system (os error 30)'), undefined, 'Banner upload failed: Read-only file system (os error 30)'],
    ])('%s', async (_, write_asset, text, error) => {
      const { last, onError } = show('Body', { write_asset });
      const zone = screen.getByRole('button', { name: 'Click to pick or drop image' });
      await act(async () => {
        fireEvent.drop(zone, { dataTransfer: { files: [new File(['x'], 'drop.png', { type: 'image/png' })] } });
      });
      await waitFor(() => expect(last()).toBe(text));
      if (error) await waitFor(() => expect(onError).toHaveBeenCalledWith(error));
      else expect(onError).not.toHaveBeenCalled();
    });
  });
});
