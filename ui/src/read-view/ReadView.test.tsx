import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { installFakeBackend, type FakeBackend } from '../test/fakeBackend';
import { createImportsResolver } from './imports';
import { ReadView, type ReadViewProps } from './ReadView';
import type { ComponentInstance } from '../vimora';
import type { VimoraViewElement } from '../vimora/view';

const ROOT = '/home/me/site';
// A lazily loaded chunk (grammars, icons) takes a while to compile in the test environment.
const CHUNK = { timeout: 10000 };
let backend: FakeBackend | undefined;

function show(body: string, props: Partial<ReadViewProps> = {}) {
  backend = installFakeBackend({
    'shell.open_external': () => null,
    read_doc: () => {
      throw 'No such file or directory (os error 2)';
    },
  });
  const onNavigate = vi.fn();
  const view = render(
    <ReadView
      projectRoot={ROOT}
      docRelPath="guide/intro.md"
      title="Intro"
      body={body}
      isDraft={false}
      prev={null}
      next={null}
      onNavigate={onNavigate}
      vimoraResolver={createImportsResolver(ROOT)}
      {...props}
    />,
  );
  const article = view.container.querySelector('article')!;
  return { onNavigate, article, backend };
}

afterEach(() => {
  cleanup();
  backend?.uninstall();
});

describe('the page header', () => {
  it('takes the title from the front matter, else from the tree, and marks a draft', async () => {
    const { article } = show('---\ntitle: Set-up guide\nicon: book-open\n---\nBody text.', { isDraft: true });
    expect(screen.getByRole('heading', { level: 1, name: 'Set-up guide' })).toBeTruthy();
    expect(screen.getByText('Draft').closest('[title]')?.getAttribute('title')).toBe('Unsaved draft — press ⌘S to save');
    await waitFor(() => expect(article.querySelector('header svg.lucide-book-open')).not.toBeNull(), CHUNK);
    cleanup();

    show('Body text.');
    expect(screen.getByRole('heading', { level: 1, name: 'Intro' })).toBeTruthy();
    expect(screen.queryByText('Draft')).toBeNull();
  });

  it('shows the banner from the docs root at its position', () => {
    show('---\nbanner: _assets/top banner.png\nbannerPosition: 50% 20%\n---\n');
    const banner = screen.getByRole('img', { name: 'Intro' });
    expect(banner.getAttribute('src')).toBe('tolvarine-docs://file/home/me/site/.project/docs/_assets/top%20banner.png');
    expect((banner as HTMLImageElement).style.objectPosition).toBe('50% 20%');
  });

  it('leads to the previous and next pages', () => {
    const { onNavigate } = show('Body', {
      prev: { rel_path: 'index.md', title: 'Home' },
      next: { rel_path: 'guide/setup.md', title: 'Setup' },
    });
    const nav = screen.getByRole('navigation', { name: 'Doc navigation' });
    fireEvent.click(screen.getByRole('button', { name: /Previous\s*Home/ }));
    fireEvent.click(screen.getByRole('button', { name: /Next\s*Setup/ }));
    expect(onNavigate.mock.calls).toEqual([['index.md'], ['guide/setup.md']]);
    expect(nav.querySelectorAll(':scope > div')).toHaveLength(2);
    cleanup();

    show('Body');
    expect(screen.queryByRole('navigation')).toBeNull();
  });
});

describe('the page body', () => {
  it('gives headings GitHub ids, counting repeats', () => {
    const { article } = show('# Intro\n\n## Intro\n\n### Hello, *World*! (v2.0)\n\n## Étape `un`\n\n#### Intro\n');
    expect([...article.querySelectorAll('.prose-doc :is(h1,h2,h3,h4)')].map((h) => h.id)).toEqual([
      'intro',
      'intro-1',
      'hello-world-v20',
      'étape-un',
      'intro-2',
    ]);
  });

  it('shows a long page part by part, with ids and reference links across its parts', async () => {
    const section = (n: number) => `## Intro\n\n${'A sentence of the long page, repeated to fill it. '.repeat(60)}[docs][ref] ${n}\n`;
    const body = `${Array.from({ length: 40 }, (_, n) => section(n)).join('\n')}\nThe end.\n\n[ref]: https://example.com/docs\n`;
    const { article } = show(body);
    const headings = () => [...article.querySelectorAll('h2')].map((h) => h.id);
    // The beginning is there before the whole page has been parsed.
    expect(headings().length).toBeGreaterThan(0);
    expect(headings().length).toBeLessThan(40);
    await waitFor(() => expect(article.textContent).toContain('The end.'));
    expect(headings()).toEqual(['intro', ...Array.from({ length: 39 }, (_, n) => `intro-${n + 1}`)]);
    expect(article.querySelectorAll('a[href="https://example.com/docs"]')).toHaveLength(40);
  });

  it.each([
    ['https://example.com/a', 'https://example.com/a'],
    ['HTTP://example.com', 'HTTP://example.com'],
    ['mailto:me@example.com', 'mailto:me@example.com'],
    ['ircs://irc.example.com/chan', 'ircs://irc.example.com/chan'],
    ['xmpp:me@example.com', 'xmpp:me@example.com'],
    ['javascript:alert(1)', null],
    ['JaVaScRiPt:alert(1)', null],
    ['vbscript:msgbox(1)', null],
    ['data:text/html,alert(1)', null],
    ['file:///etc/passwd', null],
    ['tolvarine-docs://app/index.html', null],
    ['other/a:b.md', '#guide/other/a:b.md'],
    ['../index.md', '#index.md'],
    ['#local', '#local'],
  ])('a link to %j has the address %j', (url, href) => {
    const { article } = show(`[go](<${url}>)`);
    const link = article.querySelector('.prose-doc a')!;
    expect(link.textContent).toBe('go');
    expect(link.getAttribute('href')).toBe(href);
  });

  it('opens pages in the application, and addresses and other files with the system opener', async () => {
    const { onNavigate, backend } = show(
      '[a](other.md#setup) [b](/a/b.MD) [c](https://example.com) [d](../_assets/plan.pdf) [e](#here)',
    );
    for (const name of ['a', 'b', 'c', 'd', 'e']) fireEvent.click(screen.getByRole('link', { name }));
    expect(onNavigate.mock.calls).toEqual([['guide/other.md', 'setup'], ['a/b.MD', undefined]]);
    await waitFor(() =>
      expect(backend.callsTo('shell.open_external')).toEqual([
        { target: 'https://example.com' },
        { target: '/home/me/site/.project/docs/_assets/plan.pdf' },
      ]),
    );
  });

  it('loads images from the docs tree', () => {
    const { article } = show('![Plan](../_assets/plan.png) ![Far](https://example.com/x.png) ![Bad](javascript:x)');
    const src = (alt: string) => article.querySelector(`img[alt="${alt}"]`)?.getAttribute('src');
    expect(src('Plan')).toBe('tolvarine-docs://file/home/me/site/.project/docs/_assets/plan.png');
    expect(src('Far')).toBe('https://example.com/x.png');
    expect(src('Bad')).toBeNull();
  });

  it('renders tables, task lists, strikethrough, autolinks and footnotes', () => {
    const { article } = show('| a | b |\n|---|---|\n| 1 | 2 |\n\n- [x] done\n- [ ] open\n\n~~old~~ www.example.com and a note[^1]\n\n[^1]: Note.\n');
    expect(article.querySelectorAll('td')).toHaveLength(2);
    expect([...article.querySelectorAll<HTMLInputElement>('input[type=checkbox]')].map((c) => c.checked)).toEqual([true, false]);
    expect(article.querySelector('del')?.textContent).toBe('old');
    expect(article.querySelector('a[href="http://www.example.com"]')).not.toBeNull();
    expect(article.querySelector('.footnotes li')?.textContent).toContain('Note.');
  });

  it('highlights code in a known language once its grammars have loaded, and leaves other code plain', async () => {
    const { article } = show(
      '```js\nconst x = 1;\n```\n\n```cobol\nDISPLAY "HI".\n```\n\n```\nconst plain = 1;\n```\n\n```nohighlight\nconst y = 2;\n```\n',
    );
    await waitFor(() => expect(article.querySelector('code.language-js .hljs-keyword')?.textContent).toBe('const'), CHUNK);
    const codes = [...article.querySelectorAll('pre > code')];
    expect(codes.map((c) => c.querySelector('[class^="hljs-"]') !== null)).toEqual([true, false, false, false]);
    expect(codes[1]!.textContent).toBe('DISPLAY "HI".\n');
  });

  it('draws diagrams and wireframes in their boxes, not as code', async () => {
    const { article } = show('```mermaid\ngraph TD\n  A --> B\n```\n\n```vimora:Sign in\nrow 0 0 auto 60\nend\n```\n');
    expect(article.querySelector('pre .mermaid-diagram, pre .bpmn-viewer, pre vimora-view')).toBeNull();
    expect(article.querySelector('.mermaid-diagram.not-prose')).not.toBeNull();
    const view = await waitFor(() => {
      const found = article.querySelector('.vimora-wireframe.not-prose > vimora-view');
      if (!found) throw new Error('no wireframe view yet');
      return found;
    }, CHUNK);
    expect([view.getAttribute('code'), view.getAttribute('page')]).toEqual(['row 0 0 auto 60\nend', 'Sign in']);
  });

  it('says why a wireframe does not parse, and shows the rest of the page', async () => {
    const { article } = show(
      '```vimora\ncomponent Field(label)\n  element input 0 0 200 30 "$label"\nend\n```\n\nBetween.\n\n```vimora\nelement Field 0 0 200 30 "" label=Email\nelement buton 0 40 100 30 "Go"\n```\n',
    );
    await waitFor(() => expect(article.textContent).toContain('Failed to render wireframe: Unknown element type "buton" (line 2)'), CHUNK);
    expect(article.querySelector('.vimora-wireframe vimora-view')).not.toBeNull();
    expect(article.textContent).toContain('Between.');
    expect(article.querySelector('pre code')?.textContent).toContain('element buton 0 40 100 30 "Go"');
  });

  it('draws a block with the components of the page\'s other blocks', async () => {
    const { article } = show(
      '```vimora\ncomponent Field(label)\n  element input 0 0 200 30 "$label"\nend\n```\n\n```vimora\nelement Field 0 0 200 30 "" label=Email\n```\n',
    );
    const labels = () => {
      const view = article.querySelectorAll<VimoraViewElement>('vimora-view')[1];
      const instance = view?.document?.pages[0]?.elements[0] as ComponentInstance | undefined;
      return instance?.expanded.map((item) => 'label' in item && item.label);
    };
    await waitFor(() => expect(labels()).toEqual(['Email']), CHUNK);
  }, CHUNK.timeout);

  it('writes import warnings to the console', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    show('---\nvimora:\n  import:\n    - "parts/*.md"\n    - "../../out.md"\n---\n\n```vimora\nrow\n```\n');
    await waitFor(() => expect(warn).toHaveBeenCalledTimes(2));
    expect(warn.mock.calls).toEqual([
      ['[vimora-imports]', 'Skipping glob "parts/*.md" in vimora.import — v1 supports relative paths only.'],
      [
        '[vimora-imports]',
        'Failed to read vimora.import "../../out.md" (/home/me/out.md): vimoraImports: refusing to read "/home/me/out.md" outside project root "/home/me/site"',
      ],
    ]);
  });
});

// Written as a stranger's repository could: every way of smuggling code into the page.
const HOSTILE_PAGE = `---
title: "<img src=x onerror=window.__pwned='title'>"
icon: "createLucide"
banner: "javascript:window.__pwned='banner'"
---
<script>window.__pwned = 'script'</script>

<img src=x onerror="window.__pwned='onerror'">

<svg onload="window.__pwned='svg'"><script>window.__pwned='svg script'</script></svg>

<iframe src="javascript:window.__pwned='iframe'"></iframe>

<a href="#" onclick="window.__pwned='onclick'">raw link</a>

[a link](javascript:window.__pwned='link') [another](<JAVASCRIPT:window.__pwned='link'>) [data](data:text/html;base64,PHNjcmlwdD4=)

![an image](javascript:window.__pwned='image')

\`\`\`mermaid
flowchart LR
  A["<img src=x onerror=window.__pwned='mermaid'>"] --> B["<script>window.__pwned='label'</script>"]
  click A call alert()
\`\`\`

\`\`\`html
<script>window.__pwned = 'code'</script>
\`\`\`
`;

describe('a page from a stranger', () => {
  it('stays text and inert: no script, frame or handler reaches the document', async () => {
    const { article } = show(HOSTILE_PAGE);
    await waitFor(() => expect(article.querySelector('code.language-html .hljs-tag')).not.toBeNull(), CHUNK);
    for (const name of ['a link', 'another', 'data', 'raw link'])
      for (const link of screen.queryAllByText(name)) fireEvent.click(link);

    expect(article.querySelectorAll('script, iframe, object, embed, frame')).toHaveLength(0);
    for (const el of article.querySelectorAll('*')) {
      for (const { name, value } of el.attributes) {
        expect(name.startsWith('on'), `${el.tagName} ${name}`).toBe(false);
        if (['href', 'src', 'xlink:href', 'action'].includes(name)) expect(value).not.toMatch(/^\s*(javascript|data|vbscript):/i);
      }
    }
    // The markup is shown as written.
    expect(article.textContent).toContain(`<script>window.__pwned = 'script'</script>`);
    expect(article.textContent).toContain(`<svg onload="window.__pwned='svg'">`);
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe("<img src=x onerror=window.__pwned='title'>");
    expect((window as { __pwned?: unknown }).__pwned).toBeUndefined();
  });
});
