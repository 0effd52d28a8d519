// The one channel between this document and the backend: commands go out
// through the WebKit script-message handler "ipc" and each gets a JSON reply
// text; events come in through window.__tolvarineEmit, called by the shell.

interface IpcHandler {
  postMessage(message: string): Promise<unknown>;
}

declare global {
  interface Window {
    webkit?: { messageHandlers?: { ipc?: IpcHandler } };
    __tolvarineEmit?: (event: string, payload: unknown) => void;
  }
}

export const BACKEND_UNAVAILABLE = 'backend unavailable';

type Reply = { ok: true; value: unknown } | { ok: false; error: unknown };

function errorText(error: unknown): string {
  if (typeof error === 'string') return error;
  if (error instanceof Error) return error.message;
  try {
    return JSON.stringify(error) ?? String(error);
  } catch {
    return String(error);
  }
}

function parseReply(raw: unknown): Reply {
  const reply: unknown = typeof raw === 'string' ? JSON.parse(raw) : raw;
  if (reply !== null && typeof reply === 'object' && 'ok' in reply) {
    return reply as Reply;
  }
  throw new Error(`malformed reply: ${typeof raw === 'string' ? raw : errorText(raw)}`);
}

/**
 * Calls a backend command. Resolves with the command's result; rejects with
 * the error string itself so callers can show it as "Save failed: {error}".
 */
export async function invoke<T>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  const ipc = window.webkit?.messageHandlers?.ipc;
  if (!ipc || typeof ipc.postMessage !== 'function') {
    throw BACKEND_UNAVAILABLE;
  }
  let reply: Reply;
  try {
    reply = parseReply(await ipc.postMessage(JSON.stringify({ cmd: command, args })));
  } catch (e) {
    throw errorText(e);
  }
  if (reply.ok) return reply.value as T;
  throw errorText(reply.error);
}

export type EventHandler<T = unknown> = (payload: T) => void;

const listeners = new Map<string, Set<EventHandler>>();

function emitLocal(event: string, payload: unknown): void {
  const handlers = listeners.get(event);
  if (!handlers) return;
  // Copy: a handler may unlisten (itself or others) while we iterate.
  for (const handler of [...handlers]) {
    try {
      handler(payload);
    } catch (e) {
      console.error(`listener for "${event}" failed`, e);
    }
  }
}

window.__tolvarineEmit = emitLocal;

/** Subscribes to a backend event; returns the function that unsubscribes. */
export function listen<T = unknown>(event: string, handler: EventHandler<T>): () => void {
  // Wrap so the same handler may be registered twice and removed independently.
  const entry: EventHandler = (payload) => handler(payload as T);
  let set = listeners.get(event);
  if (!set) {
    set = new Set();
    listeners.set(event, set);
  }
  set.add(entry);
  return () => {
    const current = listeners.get(event);
    if (!current) return;
    current.delete(entry);
    if (current.size === 0) listeners.delete(event);
  };
}

/**
 * URL under which the shell serves a local file (only below opened docs
 * roots). Each path segment is percent-encoded; the slashes stay.
 */
export function assetUrl(absPath: string): string {
  return 'tolvarine-docs://file' + absPath.split('/').map(encodeURIComponent).join('/');
}
