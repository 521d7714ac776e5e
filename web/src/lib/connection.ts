// Whether the server answers. A request that gets no answer at all (the
// program is not running, the port is closed) marks the server unreachable;
// from then on the server is asked again by itself, at growing intervals,
// until it answers. Every answer, whatever its status, marks it reachable
// again and counts one recovery, which panels that failed for lack of a
// server take as their cue to load again.

/** The message of a request that got no answer. */
export const UNREACHABLE = 'サーバーに接続できません。Ve-Karo が起動しているか確かめてください。';

/** Seconds between attempts: quick at first, then every 15 seconds. */
export const RETRY_STEPS = [2, 4, 8, 15];

/** The path asked while the server is unreachable: small, and answered by every server. */
const PROBE_PATH = '/api/SystemSettings/';

export interface ConnectionState {
  down: boolean;
  /** When the next attempt is due (ms since the epoch), while down. */
  nextTry: number | null;
  /** Number of times the server came back. */
  recoveries: number;
}

let state: ConnectionState = { down: false, nextTry: null, recoveries: 0 };
let failures = 0;
let timer: ReturnType<typeof setTimeout> | null = null;
const listeners = new Set<() => void>();

function set(patch: Partial<ConnectionState>) {
  state = { ...state, ...patch };
  listeners.forEach((l) => l());
}

export function connectionState(): ConnectionState {
  return state;
}

/** Calls `l` on every change; answers the function that ends the subscription. */
export function onConnectionChange(l: () => void): () => void {
  listeners.add(l);
  return () => listeners.delete(l);
}

function schedule() {
  if (timer !== null) clearTimeout(timer);
  const seconds = RETRY_STEPS[Math.min(failures, RETRY_STEPS.length - 1)];
  failures++;
  timer = setTimeout(() => void tryNow(), seconds * 1000);
  set({ nextTry: Date.now() + seconds * 1000 });
}

/** A request went out and nothing came back. */
export function reportUnreachable() {
  if (state.down) return;
  failures = 0;
  set({ down: true });
  schedule();
}

/** Some answer came back. */
export function reportReachable() {
  if (!state.down) return;
  if (timer !== null) clearTimeout(timer);
  timer = null;
  set({ down: false, nextTry: null, recoveries: state.recoveries + 1 });
}

/** Asks the server at once (the banner's button, the browser going online). */
export async function tryNow() {
  if (!state.down) return;
  try {
    await fetch(PROBE_PATH, { headers: { Accept: 'application/json' }, cache: 'no-store' });
    reportReachable();
  } catch {
    if (state.down) schedule();
  }
}

if (typeof window !== 'undefined') window.addEventListener('online', () => void tryNow());
