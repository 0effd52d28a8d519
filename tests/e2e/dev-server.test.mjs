// Development mode: the development build loads its windows from the UI's Vite server,
// edits show in the open window without a rebuild, and the backend still answers.
// The UI is served from a scratch copy of ui/, so the test can edit it freely.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { cpSync, readFileSync, symlinkSync, writeFileSync } from 'node:fs';
import { connect } from 'node:net';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { app, invoke, programWithEnv, root, scratchDir, startSession, waitFor } from './lib.mjs';

const DEV_ORIGIN = 'http://127.0.0.1:5173';

const listening = () =>
  new Promise((resolve) => {
    const socket = connect(5173, '127.0.0.1', () => {
      socket.end();
      resolve(true);
    });
    socket.on('error', () => resolve(false));
  });

describe('development mode', () => {
  const ui = join(scratchDir('dev-ui-'), 'ui');
  let vite;
  let browser;

  before(async () => {
    for (const entry of ['index.html', 'vite.config.ts', 'csp.ts', 'package.json', 'tsconfig.json', 'tsconfig.node.json', 'src']) {
      cpSync(join(root, 'ui', entry), join(ui, entry), { recursive: true });
    }
    symlinkSync(join(root, 'ui', 'node_modules'), join(ui, 'node_modules'));
    vite = spawn(process.execPath, [join(ui, 'node_modules', 'vite', 'bin', 'vite.js')], { cwd: ui, stdio: 'ignore' });
    await waitFor('the development server', listening, { timeout: 30000, interval: 200 });

    browser = await startSession({ binary: programWithEnv(app, { TOLVARINE_UI_DEV_SERVER: '1' }) });
  });

  after(async () => {
    await browser?.deleteSession().catch(() => {});
    vite?.kill();
  });

  test('the window shows the served UI, which calls the backend and follows an edit', async () => {
    await waitFor('the picker from the development server', async () =>
      (await browser.execute(() => document.body.innerText)).includes('Open folder…'), { timeout: 30000 });
    assert.equal(await browser.execute(() => location.origin), DEV_ORIGIN);
    const info = await invoke(browser, 'shell.app_info');
    assert.equal(info.ok, true, JSON.stringify(info));
    assert.equal(info.value.name, 'Tolvarine Docs');

    const picker = join(ui, 'src', 'shell', 'Picker.tsx');
    writeFileSync(picker, readFileSync(picker, 'utf8').replace('title="Open folder…"', 'title="Open a local folder…"'));
    await waitFor('the edit to show without a reload', async () =>
      (await browser.execute(() => document.body.innerText)).includes('Open a local folder…'), { timeout: 30000 });
  });
});
