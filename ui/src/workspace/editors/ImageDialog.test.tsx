import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeBackend, type FakeCommands } from '../../test/fakeBackend';
import { ImageDialog } from './ImageDialog';

const ROOT = '/home/me/site';
const png = (name = 'shot.png', type = 'image/png') => new File([new Uint8Array([137, 80, 78, 71])], name, { type });

function open(commands: FakeCommands) {
  const backend = installFakeBackend(commands);
  const onInsert = vi.fn();
  const onError = vi.fn();
  const onClose = vi.fn();
  render(<ImageDialog projectRoot={ROOT} onInsert={onInsert} onError={onError} onClose={onClose} />);
  const zone = screen.getByRole('button', { name: 'Drop image or click to upload' });
  return { backend, onInsert, onError, onClose, zone };
}

const choose = (file: File) => {
  const input = document.querySelector<HTMLInputElement>('input[type="file"]')!;
  Object.defineProperty(input, 'files', { value: [file], configurable: true });
  fireEvent.change(input);
};

afterEach(() => {
  cleanup();
  delete window.webkit;
});

describe('image dialog', () => {
  it('lists the stored images by name and inserts the one chosen', async () => {
    const { onInsert } = open({ list_assets: () => ['_assets/a.png', '_assets/team/b c.jpg'] });
    expect(await screen.findByRole('heading', { name: 'Library · 2' })).toBeTruthy();
    const b = screen.getByRole('button', { name: 'team/b c.jpg' });
    expect(b.querySelector('img')!.getAttribute('src')).toBe('tolvarine-docs://file/home/me/site/.project/docs/_assets/team/b%20c.jpg');
    expect(b.querySelector('img')!.getAttribute('loading')).toBe('lazy');
    fireEvent.click(b);
    expect(onInsert).toHaveBeenCalledWith('_assets/team/b c.jpg');
  });

  it.each([
    ['no images', () => []],
    ['a failed listing', () => Promise.reject('Permission denied (os error 13)')],
  ])('shows an empty library for %s', async (_, list_assets) => {
    open({ list_assets });
    expect(await screen.findByText('No images yet. Drop one above to add.')).toBeTruthy();
    expect(screen.getByRole('heading', { name: 'Library' })).toBeTruthy();
  });

  it('uploads a chosen image as Base64 under its name and inserts the stored path', async () => {
    const write_asset = vi.fn(() => '_assets/shot-1.png');
    const { backend, onInsert, onError } = open({ list_assets: () => [], write_asset });
    choose(png());
    await waitFor(() => expect(onInsert).toHaveBeenCalledWith('_assets/shot-1.png'));
    expect(backend.callsTo('write_asset')).toEqual([{ projectRoot: ROOT, filename: 'shot.png', base64: 'iVBORw==' }]);
    expect(document.querySelector<HTMLInputElement>('input[type="file"]')!.value).toBe('');
    expect(onError).not.toHaveBeenCalled();
  });

  it('reports a failed upload and inserts nothing', async () => {
    const { onInsert, onError, zone } = open({
      list_assets: () => [],
      write_asset: () => Promise.reject('No space left on device (os error 28)'),
    });
    fireEvent.drop(zone, { dataTransfer: { files: [png()] } });
    await waitFor(() => expect(onError).toHaveBeenCalledWith('Image upload failed: No space left on device (os error 28)'));
    expect(onInsert).not.toHaveBeenCalled();
    expect(screen.getByRole('button', { name: 'Drop image or click to upload' })).toBeTruthy();
  });

  it('ignores a file that is not an image, and any file after the first', async () => {
    const write_asset = vi.fn(() => '_assets/x');
    const { zone } = open({ list_assets: () => [], write_asset });
    fireEvent.drop(zone, { dataTransfer: { files: [new File(['x'], 'notes.txt', { type: 'text/plain' }), png()] } });
    choose(new File(['x'], 'doc.pdf', { type: 'application/pdf' }));
    await screen.findByText('No images yet. Drop one above to add.');
    expect(write_asset).not.toHaveBeenCalled();
  });

  it('closes on Escape', () => {
    const { onClose } = open({ list_assets: () => [] });
    fireEvent.keyDown(document.activeElement!, { key: 'Escape' });
    expect(onClose).toHaveBeenCalled();
  });
});
