// Body of an async function run in a page (the bare page and the application's picker):
// sends a trivial command through the "ipc" script-message handler, awaiting each reply.
// The page's clock ticks in whole milliseconds, so calls are timed in batches; returns
// the microseconds per call of each batch as JSON text.
const ipc = window.webkit.messageHandlers.ipc;
const message = JSON.stringify({ cmd: 'list_open_windows', args: {} });
const batches = 30;
const perBatch = 100;
const first = JSON.parse(await ipc.postMessage(message));
if (!first || first.ok !== true) throw new Error('list_open_windows failed: ' + JSON.stringify(first));
for (let i = 0; i < 200; i++) await ipc.postMessage(message);
const perCall = [];
for (let b = 0; b < batches; b++) {
  const start = performance.now();
  for (let i = 0; i < perBatch; i++) await ipc.postMessage(message);
  perCall.push(((performance.now() - start) * 1000) / perBatch);
}
return JSON.stringify(perCall);
