// The one channel between this document and the backend: commands go out
// through the WebKit script-message handler "ipc" and each gets a JSON reply
// text; events come in through window.__tolvarineEmit, called by the shell.
// Events that arrive before this module has installed it wait in
// window.__tolvarinePending as [event, payload] pairs.

import type { Commands, Events } from './contract';

interface IpcHandler {
  postMessage(message: string): Promise<unknown>;
}

declare global {
  interface Window {
    webkit?: { messageHandlers?: { ipc?: IpcHandler } };
    __tolvarineEmit?: (event: string, payload: unknown) => void;
    __tolvarinePending?: [string, unknown][];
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

export type CommandName = keyof Commands;
export type ArgsOf<K extends CommandName> = Commands[K]['args'];
export type ResultOf<K extends CommandName> = Commands[K]['result'];
/** The arguments parameter: optional for commands whose keys are all optional. */
type ArgsParam<K extends CommandName> =
  Record<string, never> extends ArgsOf<K> ? [args?: ArgsOf<K>] : [args: ArgsOf<K>];

/**
 * Calls a backend command. Names, arguments and results are those of the
 * backend's command table (platform/contract.ts). Resolves with the command's
 * result; rejects with the error string itself so callers can show it as
 * "Save failed: {error}".
 */
export async function invoke<K extends CommandName>(command: K, ...[args = {}]: ArgsParam<K>): Promise<ResultOf<K>> {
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
  if (reply.ok) return reply.value as ResultOf<K>;
  throw errorText(reply.error);
}

export type EventHandler<T = unknown> = (payload: T) => void;

const listeners = new Map<string, Set<EventHandler>>();

/**
 * For how long after start an event whose name nobody has subscribed to yet is
 * kept for the first listener of that name: the shell may send one (a deep link
 * to a new picker) before the views have subscribed. Once a name has had a
 * listener, its events go to the listeners of the moment only.
 */
export const HOLD_UNHEARD_MS = 5000;
const startedAt = Date.now();
const subscribed = new Set<string>();
let unheard: { event: string; payload: unknown }[] = [];

const holding = () => {
  if (Date.now() - startedAt < HOLD_UNHEARD_MS) return true;
  unheard = [];
  return false;
};

function emitLocal(event: string, payload: unknown): void {
  const handlers = listeners.get(event);
  if (!handlers) {
    if (!subscribed.has(event) && holding()) unheard.push({ event, payload });
    return;
  }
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
const early = window.__tolvarinePending;
delete window.__tolvarinePending;
for (const [event, payload] of Array.isArray(early) ? early : []) emitLocal(event, payload);

export type EventName = keyof Events;

/** Subscribes to a backend event; returns the function that unsubscribes. */
export function listen<K extends EventName>(event: K, handler: EventHandler<Events[K]>): () => void {
  // Wrap so the same handler may be registered twice and removed independently.
  const entry: EventHandler = (payload) => handler(payload as Events[K]);
  let set = listeners.get(event);
  if (!set) {
    set = new Set();
    listeners.set(event, set);
  }
  set.add(entry);
  subscribed.add(event);
  if (holding() && unheard.some((u) => u.event === event)) {
    const mine = unheard.filter((u) => u.event === event);
    unheard = unheard.filter((u) => u.event !== event);
    // After listen() has returned, to the first listener still there then (an effect may
    // have unsubscribed and subscribed again meanwhile); with none, they wait again.
    queueMicrotask(() => {
      for (const [i, { payload }] of mine.entries()) {
        const [first] = listeners.get(event) ?? [];
        if (!first) {
          if (holding()) unheard.push(...mine.slice(i));
          return;
        }
        try {
          first(payload);
        } catch (e) {
          console.error(`listener for "${event}" failed`, e);
        }
      }
    });
  }
  return () => {
    const current = listeners.get(event);
    if (!current) return;
    current.delete(entry);
    if (current.size === 0) listeners.delete(event);
  };
}

export interface Coalescing {
  /** Delivered once no further event came for this long. */
  quietMs?: number;
  /** Delivered at the latest this long after the first event of a burst. */
  maxWaitMs?: number;
}

/**
 * Like `listen`, but a burst of events (one save emits several "docs:changed",
 * a move of many pages hundreds) reaches `handler` once, with every payload in
 * arrival order. Unsubscribing drops a burst not yet delivered.
 */
export function listenCoalesced<K extends EventName>(
  event: K,
  handler: (payloads: Events[K][]) => void,
  { quietMs = 50, maxWaitMs = 250 }: Coalescing = {},
): () => void {
  let pending: Events[K][] = [];
  let quiet: ReturnType<typeof setTimeout> | undefined;
  let deadline: ReturnType<typeof setTimeout> | undefined;
  const flush = () => {
    clearTimeout(quiet);
    clearTimeout(deadline);
    deadline = undefined;
    const batch = pending;
    pending = [];
    handler(batch);
  };
  const stop = listen(event, (payload) => {
    pending.push(payload);
    clearTimeout(quiet);
    quiet = setTimeout(flush, quietMs);
    deadline ??= setTimeout(flush, maxWaitMs);
  });
  return () => {
    stop();
    clearTimeout(quiet);
    clearTimeout(deadline);
    pending = [];
  };
}

/**
 * URL under which the shell serves a local file (only below opened docs
 * roots). Each path segment is percent-encoded; the slashes stay.
 */
export function assetUrl(absPath: string): string {
  return 'tolvarine-docs://file' + absPath.split('/').map(encodeURIComponent).join('/');
}
