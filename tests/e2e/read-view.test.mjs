// The read view in the real application: a demo project's pages rendered with
// diagrams, highlighted code and images, page links with fragments, a broken
// diagram beside working ones, a hostile page that runs nothing, and the
// document's Content-Security-Policy.
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { app, captureWindow, makeDemoProject, pngStats, scratchDir, screenshots, startSession, waitFor } from './lib.mjs';

const demo = makeDemoProject();
const docs = join(demo, '.project', 'docs');

// Pages for this test only, after the architecture page in the tree.
writeFileSync(join(docs, '04-diagrams.md'), `# Diagrams

\`\`\`mermaid
sequenceDiagram
  Client->>API: GET /records
  API-->>Client: 200
\`\`\`

\`\`\`mermaid
flowchart LR
  A --> B -->
\`\`\`

\`\`\`mermaid
pie title Cache hits
  "hit" : 80
  "miss" : 20
\`\`\`
`);
writeFileSync(join(docs, '05-stranger.md'), `---
title: "<img src=x onerror=window.__pwned='title'>"
---
<script>window.__pwned = 'script'</script>

<img src=x onerror="window.__pwned='onerror'">

<svg onload="window.__pwned='svg'"><script>window.__pwned='svg script'</script></svg>

<iframe src="javascript:window.__pwned='iframe'"></iframe>

[a link](javascript:window.__pwned='link') [a page link](x.md" onclick="window.__pwned='attr')

![an image](javascript:window.__pwned='image')

\`\`\`mermaid
flowchart LR
  A["<img src=x onerror=window.__pwned='mermaid'>"] --> B["<script>window.__pwned='label'</script>"]
  click A call alert()
  click B href "javascript:window.__pwned='href'"
\`\`\`
`);

const url = (query) => `tolvarine-docs://app/index.html?${query}`;

// The page's console, where the engine reports what the Content-Security-Policy refused.
const consoleLog = join(scratchDir('read-view-'), 'console.log');
const refusals = () => readFileSync(consoleLog, 'utf8').split('\n').filter((l) => /Refused to|Content Security Policy/i.test(l));

describe('the read view', () => {
  let browser;

  before(async () => {
    mkdirSync(screenshots, { recursive: true });
    // WebKitWebDriver starts the given program with its own environment: a wrapper adds the setting.
    const wrapper = join(scratchDir('read-view-app-'), 'run-app.sh');
    writeFileSync(wrapper, `#!/bin/sh\nexport TOLVARINE_CONSOLE=1\nexec '${app}' "$@" >'${consoleLog}' 2>&1\n`, { mode: 0o755 });
    browser = await startSession({ binary: wrapper });
    await browser.url(url(`path=${encodeURIComponent(demo)}`));
    await waitFor('the project window to be shown', () => browser.execute(() => document.visibilityState === 'visible'));
  });

  after(async () => {
    await browser?.deleteSession().catch(() => {});
  });

  const pageTitle = () => browser.execute(() => document.querySelector('article h1')?.textContent ?? null);
  const openByLink = async (text) => {
    const link = await browser.$(`//article//a[normalize-space(.)="${text}"] | //article//button[contains(normalize-space(.), "${text}")]`);
    await link.click();
  };

  test('the first page shows with its icon and its image from the docs folder', async () => {
    await waitFor('the index page', async () => (await pageTitle()) === 'ACME Handbook');
    const state = await browser.execute(async () => {
      const img = document.querySelector('article img[alt="Service overview"]');
      await img.decode().catch(() => {});
      return {
        src: img.getAttribute('src'),
        width: img.naturalWidth,
        icon: document.querySelector('article header svg')?.getAttribute('class') ?? null,
      };
    });
    assert.match(state.src, /^tolvarine-docs:\/\/file\/.*\/R%26D%20docs%20%232\/.*\/\.project\/docs\/_assets\/overview\.png$/);
    assert.equal(state.width, 320, 'the image loads through the scoped file URL');
    await waitFor('the page icon', () => browser.execute(() => !!document.querySelector('article header svg.lucide-book-open')));
    // The start-up script ran by its hash, the chunks and the image loaded: nothing was refused.
    assert.deepEqual(refusals(), []);
  });

  test('an in-tree link with a fragment opens the page scrolled to the heading', async () => {
    await openByLink('the cache notes');
    await waitFor('the architecture page', async () => (await pageTitle()) === 'Architecture');
    await waitFor('the "Cache keys" heading at the top', () => browser.execute(() => {
      const heading = document.getElementById('cache-keys');
      const main = document.querySelector('main');
      const offset = heading && heading.getBoundingClientRect().top - main.getBoundingClientRect().top;
      // Headings keep a small margin above them when scrolled to.
      return heading && main.scrollTop > 0 && offset >= 0 && offset <= 24;
    }));
  });

  test('diagrams draw and code is highlighted in each language', async () => {
    await waitFor('the Mermaid and BPMN diagrams', () => browser.execute(() =>
      !!document.querySelector('.mermaid-diagram svg[id^="mmd-"]') &&
      !!document.querySelector('.bpmn-viewer .djs-container svg .djs-element[data-element-id="Approve"]')));
    const highlighted = await browser.execute(() =>
      [...document.querySelectorAll('article pre > code')].map((c) => [c.className.match(/language-(\S+)/)?.[1], !!c.querySelector('[class^="hljs-"]')]));
    assert.deepEqual(highlighted, [['python', true], ['typescript', true], ['json', true], ['sql', true]]);

    // Fullscreen shows a second viewer over the window; Escape closes it.
    const fullscreen = await browser.$('.mermaid-diagram button[aria-label="Fullscreen"]');
    await fullscreen.click();
    await waitFor('the fullscreen diagram', () => browser.execute(() => !!document.querySelector('[role="dialog"] svg[id^="mmd-"]')));
    await browser.keys('Escape');
    await waitFor('the overlay to close', () => browser.execute(() => !document.querySelector('[role="dialog"]')));
    // Mermaid, the BPMN viewer and the grammars need nothing beyond the policy.
    assert.deepEqual(refusals(), []);
  });

  test('light and dark screenshots of the diagram page', async () => {
    for (const theme of ['light', 'dark']) {
      await browser.execute((t) => localStorage.setItem('docs-app:theme', t), theme);
      await browser.refresh();
      await waitFor('the index page', async () => (await pageTitle()) === 'ACME Handbook');
      // Through the tree order, page by page, so no scroll is in flight when the picture is taken.
      for (let title = await pageTitle(); title !== 'Architecture'; ) {
        await openByLink('Next');
        const previous = title;
        title = await waitFor('the next page', async () => ((await pageTitle()) !== previous ? pageTitle() : null));
      }
      await waitFor('the diagrams', () => browser.execute(() =>
        !!document.querySelector('.mermaid-diagram svg') && !!document.querySelector('.bpmn-viewer .djs-element')));
      assert.equal(await browser.execute(() => document.documentElement.classList.contains('dark')), theme === 'dark');
      await browser.execute(() => document.querySelector('.mermaid-diagram').scrollIntoView({ block: 'start' }));
      const shot = await pngStats(await captureWindow(browser, join(screenshots, `read-view-${theme}.png`)));
      assert.ok(shot.colours > 64, `the ${theme} page shows its diagrams (${shot.colours} colours)`);
    }
    await browser.execute(() => localStorage.removeItem('docs-app:theme'));
  });

  test('a broken Mermaid block fails alone beside working ones', async () => {
    await openByLink('Next');
    await waitFor('the diagrams page', async () => (await pageTitle()) === 'Diagrams');
    const blocks = await waitFor('every block to settle', () => browser.execute(() => {
      const boxes = [...document.querySelectorAll('article .prose-doc > *')].filter((el) => el.matches('.mermaid-diagram, .not-prose'));
      const states = boxes.map((el) => (el.querySelector('svg[id^="mmd-"]') ? 'drawn' : el.textContent.startsWith('Failed to render mermaid diagram: ') ? 'failed' : 'pending'));
      return states.includes('pending') ? null : states;
    }));
    assert.deepEqual(blocks, ['drawn', 'failed', 'drawn']);
    const failure = await browser.execute(() => document.querySelector('article pre code')?.textContent);
    assert.equal(failure, 'flowchart LR\n  A --> B -->', 'the failed block shows its source');
    // Mermaid's scratch elements of the failed render are gone.
    assert.equal(await browser.execute(() => document.querySelectorAll('body > [id^="dmmd-"], body > svg[id^="mmd-"]').length), 0);
  });

  test('a hostile page stays inert', async () => {
    await browser.execute(() => {
      window.__violations = [];
      document.addEventListener('securitypolicyviolation', (e) => window.__violations.push(e.violatedDirective));
    });
    await openByLink('Next');
    await waitFor('the stranger page', async () => (await pageTitle()) === "<img src=x onerror=window.__pwned='title'>");
    await waitFor('its diagram to settle', () => browser.execute(() =>
      !!document.querySelector('.mermaid-diagram svg[id^="mmd-"]') || document.body.textContent.includes('Failed to render mermaid diagram')));
    for (const text of ['a link', 'a page link']) {
      const link = await browser.$(`//article//a[normalize-space(.)="${text}"]`);
      if (await link.isExisting()) await link.click();
    }
    await browser.execute(() => {
      for (const node of document.querySelectorAll('.mermaid-diagram svg .node, .mermaid-diagram svg a'))
        node.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true }));
    });
    await new Promise((r) => setTimeout(r, 500));
    const state = await browser.execute(() => ({
      pwned: window.__pwned ?? null,
      handlers: [...document.querySelectorAll('article *')].flatMap((el) => [...el.attributes].filter((a) => a.name.startsWith('on')).map((a) => `${el.tagName}.${a.name}`)),
      scripts: document.querySelectorAll('article script, article iframe').length,
      title: document.querySelector('article h1').textContent,
    }));
    assert.deepEqual(state, { pwned: null, handlers: [], scripts: 0, title: "<img src=x onerror=window.__pwned='title'>" });
    // Inert as rendered: the policy did not have to step in either.
    assert.deepEqual(refusals(), []);
  });

  test('the document runs only its own scripts', async () => {
    const result = await browser.execute(async () => {
      const violations = [];
      document.addEventListener('securitypolicyviolation', (e) => violations.push(e.violatedDirective));
      const script = document.createElement('script');
      script.textContent = 'window.__injected = true';
      document.head.append(script);
      const img = new Image();
      img.src = 'http://127.0.0.1:9/pixel.png';
      const fetched = await fetch('tolvarine-docs://app/index.html').then(() => 'fetched', () => 'refused');
      await new Promise((r) => setTimeout(r, 200));
      return {
        injected: window.__injected ?? null,
        fetched,
        violations: [...new Set(violations.map((v) => v.replace(/-elem$/, '')))].sort(),
      };
    });
    assert.deepEqual(result, { injected: null, fetched: 'refused', violations: ['connect-src', 'img-src', 'script-src'] });
    assert.ok(refusals().length >= 3, refusals().join('\n'));
  });
});
