import { afterEach, describe, expect, it, vi } from 'vitest';
import { defineVimoraView, type VimoraErrorDetail, type VimoraRenderDetail, type VimoraViewElement } from './view';

defineVimoraView();

afterEach(() => {
  document.body.innerHTML = '';
  vi.restoreAllMocks();
});

function mount(attributes: Record<string, string>, text = ''): VimoraViewElement {
  const view = document.createElement('vimora-view') as VimoraViewElement;
  for (const [name, value] of Object.entries(attributes)) view.setAttribute(name, value);
  view.textContent = text;
  document.body.append(view);
  return view;
}

const next = (view: VimoraViewElement) =>
  new Promise<{ type: string; detail: VimoraRenderDetail | VimoraErrorDetail }>((resolve) => {
    const done = (e: Event) => resolve({ type: e.type, detail: (e as CustomEvent<VimoraRenderDetail | VimoraErrorDetail>).detail });
    view.addEventListener('vimora-render', done, { once: true });
    view.addEventListener('vimora-error', done, { once: true });
  });

describe('vimora-view', () => {
  it.each([
    ['keeps its size when the content fits', { fit: 'content' }, 'element box 0 0 100 100 ""', [860, 600]],
    ['grows to the content plus the default padding', { fit: 'content' }, 'element box 900 0 100 100 ""', [1016, 600]],
    ['grows by the padding it is given', { fit: 'content', padding: '4' }, 'element box 0 700 100 100 ""', [860, 804]],
    ['without fit keeps the given size', { width: '300', height: '200' }, 'element box 900 700 100 100 ""', [300, 200]],
  ])('%s', async (_name, attributes, code, [width, height]) => {
    const view = mount({ ...attributes, code });
    await next(view);
    expect([view.canvas.width, view.canvas.height]).toEqual([width, height]);
  });

  it('picks a page by index or by name, else the first', async () => {
    const code = '```vimora:Home\nelement box 0 0 10 10 ""\n```\n```vimora:Login\nelement button 0 0 10 10 "Go"\n```';
    const picked = async (page: string) => {
      const view = mount({ code, page });
      return ((await next(view)).detail as VimoraRenderDetail).page?.name;
    };
    expect([await picked('1'), await picked('Login'), await picked('p1'), await picked('Nowhere'), await picked('7')]).toEqual([
      'Login', 'Login', 'Login', 'Home', 'Home',
    ]);
  });

  it('reports a parse error and keeps its last document', async () => {
    const view = mount({ code: 'element button 0 0 100 30 "Go"' });
    await next(view);
    const drawn = view.document;
    view.setCode('element button 0 0 100 30 "Go"\nelement buton 0 0 1 1 ""');
    expect(await next(view)).toEqual({ type: 'vimora-error', detail: { message: 'Unknown element type "buton"', line: 2 } });
    expect(view.document).toBe(drawn);
  });

  it.each([
    ['by its page', {}, 'Wireframe Page 1: button (Save)'],
    ['by the name that selects it', { page: 'Login' }, 'Wireframe Login: button (Save)'],
  ])('names what it shows for screen readers, %s', async (_name, attributes, label) => {
    const view = mount({ ...attributes, code: 'element button 0 0 100 30 "Save"' });
    await next(view);
    expect([view.getAttribute('role'), view.getAttribute('aria-label')]).toEqual(['img', label]);
  });

  it('draws once for attribute changes made together, and the imports property wins over the attribute', async () => {
    const definitions = '```vimora\ncomponent Tag\n  element badge 0 0 40 20 "A"\nend\n```';
    const view = mount({ code: 'element Tag 0 0 40 20 ""', imports: 'nothing useful' });
    const events: string[] = [];
    view.addEventListener('vimora-render', (e) => events.push(e.type));
    view.addEventListener('vimora-error', (e) => events.push(e.type));
    view.imports = definitions;
    view.setAttribute('width', '400');
    await vi.waitFor(() => expect(events).toEqual(['vimora-render']));
    expect(view.document?.pages[0]?.elements[0]).toMatchObject({ kind: 'component-instance', componentName: 'Tag' });
  });

  it('reads `src` only from its own origin', async () => {
    const fetched = vi.spyOn(globalThis, 'fetch').mockResolvedValue(new Response('element button 0 0 100 30 "Far"'));
    const near = mount({ src: '/docs/wire.vimora' });
    await next(near);
    expect(near.document?.pages[0]?.elements).toHaveLength(1);
    const far = mount({ src: 'https://elsewhere.example/wire.vimora' });
    await next(far);
    expect(far.document?.pages[0]?.elements).toEqual([]);
    expect(fetched).toHaveBeenCalledTimes(1);
  });
});

describe('vimora-view text forms', () => {
  it.each([
    ['statements alone', 'element button 0 0 100 30 "Go"', ['button']],
    ['a block that defines and uses a component', 'component Tag\n  element badge 0 0 40 20 "A"\nend\nelement Tag 0 0 40 20 ""', ['component-instance']],
    ['fenced pages', '```vimora:One\nelement box 0 0 10 10 ""\n```', ['box']],
  ])('draws %s', async (_name, code, kinds) => {
    const view = mount({ code });
    expect((await next(view)).type).toBe('vimora-render');
    expect(view.document?.pages[0]?.elements.map((e) => ('type' in e ? e.type : e.kind))).toEqual(kinds);
  });
});
