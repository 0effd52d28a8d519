// Runs round_trip.js in the application's picker through WebKitWebDriver (its plain
// HTTP protocol; no client library) and prints what it returns on standard output.
// The application runs with --automation, the only way in from outside; the command
// path it times is the one the UI uses.
//
//   node app_round_trip.mjs APP_BINARY ROUND_TRIP_JS [SETTLE_MS]
import { spawn } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';

const [binary, scriptFile, settleArg] = process.argv.slice(2);
if (!binary || !scriptFile) {
  console.error('usage: node app_round_trip.mjs APP_BINARY ROUND_TRIP_JS [SETTLE_MS]');
  process.exit(2);
}
const settleMs = Number(settleArg ?? 1500);
const body = readFileSync(scriptFile, 'utf8');
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const port = await new Promise((resolve) => {
  const s = createServer().listen(0, '127.0.0.1', () => {
    const { port } = s.address();
    s.close(() => resolve(port));
  });
});
// Its own process group, so the application it starts goes down with it.
const driver = spawn('WebKitWebDriver', [`--port=${port}`, '--host=local'], {
  detached: true,
  stdio: ['ignore', 'ignore', 'inherit'],
});
const base = `http://127.0.0.1:${port}`;
// A session of its own is a scheduler autogroup of its own: give it the priority of ours.
if (process.env.TOLVARINE_BENCH_PRIORITY) {
  try {
    writeFileSync(`/proc/${driver.pid}/autogroup`, process.env.TOLVARINE_BENCH_PRIORITY);
  } catch {}
}

async function call(method, path, payload) {
  const res = await fetch(base + path, {
    method,
    headers: { 'content-type': 'application/json' },
    body: payload === undefined ? undefined : JSON.stringify(payload),
  });
  const out = await res.json();
  if (!res.ok) throw new Error(`${method} ${path}: ${JSON.stringify(out.value ?? out)}`);
  return out.value;
}

let session;
try {
  for (let i = 0; ; i++) {
    try {
      if ((await fetch(`${base}/status`)).ok) break;
    } catch {}
    if (i > 100) throw new Error('WebKitWebDriver did not start');
    await sleep(100);
  }
  const created = await call('POST', '/session', {
    capabilities: {
      alwaysMatch: {
        browserName: 'Tolvarine Docs',
        'webkitgtk:browserOptions': { binary, args: ['--automation'] },
      },
    },
  });
  session = created.sessionId;
  const exec = (script) => call('POST', `/session/${session}/execute/sync`, { script, args: [] });
  for (let i = 0; ; i++) {
    const ready = await exec(
      "return document.readyState === 'complete' && location.href.startsWith('tolvarine-docs://app/') && " +
        '!!(window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.ipc)',
    ).catch(() => false);
    if (ready) break;
    if (i > 200) throw new Error('the picker did not load');
    await sleep(50);
  }
  // Let start-up work finish, as the bare page does before it runs the same body.
  await sleep(settleMs);
  process.stdout.write(String(await exec(`return (async () => {\n${body}\n})();`)) + '\n');
} finally {
  if (session) await call('DELETE', `/session/${session}`).catch(() => {});
  try {
    process.kill(-driver.pid, 'SIGTERM');
  } catch {}
  await new Promise((r) => (driver.exitCode !== null ? r() : driver.on('exit', r)));
}
