import { describe, expect, it } from 'vitest';
import { createUploads, withoutImage, withStoredImage, type UploadEnd } from './uploads';

const deferred = <T,>() => {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
};

describe('mending a draft when an upload ends', () => {
  const temp = 'blob:tolvarine-docs://app/4f1c-9a';
  it.each([
    ['stored, from a sub-page', 'guide/a.md', `See ![shot](${temp}) here`, '_assets/shot.png', 'See ![shot](../_assets/shot.png) here'],
    ['stored, at the root', 'a.md', `![x](${temp} "T")`, '_assets/x.png', '![x](_assets/x.png "T")'],
    ['failed: the image goes', 'a.md', `One ![shot](${temp}) two`, null, 'One  two'],
    ['failed: a titled image goes too', 'a.md', `![a](${temp} "say \\"hi\\"")!`, null, '!'],
  ])('%s', (_, page, text, stored, expected) => {
    const mended = stored === null ? withoutImage(text, temp) : withStoredImage(text, page, temp, stored);
    expect(mended).toBe(expected);
    expect(mended).not.toContain('blob:');
  });
});

describe('uploads', () => {
  it('tell listeners before the draft is mended, and settle per page', async () => {
    const jobs = [deferred<string>(), deferred<string>()];
    const order: string[] = [];
    const revoked: string[] = [];
    let n = 0;
    const uploads = createUploads({
      store: () => jobs[n++]!.promise,
      ended: (end: UploadEnd) => order.push(`draft ${end.tempUrl} ${end.storedPath ?? end.error}`),
      makeUrl: () => `blob:${n}`,
      revokeUrl: (url) => revoked.push(url),
    });
    uploads.subscribe((end) => order.push(`editor ${end.tempUrl}`));
    const first = uploads.start('a.md', new File(['x'], 'a.png', { type: 'image/png' }));
    const second = uploads.start('a.md', new File(['y'], 'b.png', { type: 'image/png' }));
    expect([first, second]).toEqual(['blob:0', 'blob:1']);

    let settled = false;
    void uploads.settled('a.md').then(() => (settled = true));
    jobs[0]!.resolve('_assets/a.png');
    await new Promise((r) => setTimeout(r, 0));
    expect(settled).toBe(false);
    jobs[1]!.reject('disk full');
    await uploads.settled('a.md');
    expect(order).toEqual(['editor blob:0', 'draft blob:0 _assets/a.png', 'editor blob:1', 'draft blob:1 disk full']);
    expect(revoked.sort()).toEqual(['blob:0', 'blob:1']);
    await expect(uploads.settled('other.md')).resolves.toBeUndefined();
  });
});
