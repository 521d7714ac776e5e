// What the page sends as it starts, before any view is drawn: the settings
// and perspectives every view waits for, and the requests the view in the
// address makes first. Those depend on the audio policy and the perspective,
// which the page remembers from its last start (a hint): with a hint they go
// out at once, without one once settings and perspectives have answered. A
// hint that no longer holds costs only the requests sent with it: the right
// ones follow as soon as the answers tell what is right.
//
// Performance marks tell what happened: "early-requests" (detail: the
// addresses sent for the view) and, once the first view has been drawn,
// "early-unused" (detail: the addresses sent early and never taken).

import { DRAWN_MARK } from '../lib/drawn';
import { routeFor } from '../routes';
import { chosenPerspective, readLocation, settingsRow, storedPerspective, storedWeekStart } from '../lib/stored';
import type { Perspective, SystemSettings } from '../types';
import { closeEarly, sendEarly } from './answers';
import { firstRequests } from './plan';

export const EARLY_REQUESTS_MARK = 'early-requests';
export const EARLY_UNUSED_MARK = 'early-unused';

const SETTINGS = '/api/SystemSettings/';
const PERSPECTIVES = '/api/user_def/Perspective/';
const HINT_KEY = 've-karo.start-hint';

/** What the first requests of a view depend on, besides the address. */
interface Known {
  policy: number;
  /** The perspectives' ids, in the server's order. */
  perspectives: number[];
}

function readHint(): Known | null {
  try {
    const v = JSON.parse(localStorage.getItem(HINT_KEY) ?? 'null') as Known | null;
    if (v && typeof v.policy === 'number' && Array.isArray(v.perspectives) && v.perspectives.every((id) => typeof id === 'number')) return v;
  } catch {
    // no storage, or something else stored there
  }
  return null;
}

function writeHint(k: Known) {
  try {
    localStorage.setItem(HINT_KEY, JSON.stringify(k));
  } catch {
    // private windows may refuse storage: the next start waits for the answers
  }
}

/**
 * What the settings and perspectives answer, read from copies: the page
 * reads the answers themselves. The copies are made as the answers arrive,
 * before the page can have read them (reactions run in the order they were
 * registered, and these are registered first).
 */
async function learn(settings: Promise<Response>, perspectives: Promise<Response>): Promise<Known | null> {
  const copies = [settings, perspectives].map((answer) => answer.then((r) => r.clone()));
  try {
    const [s, p] = await Promise.all(copies);
    if (!s.ok || !p.ok) return null;
    const rows = (await s.json()) as SystemSettings[];
    const list = (await p.json()) as Perspective[];
    return { policy: settingsRow(rows)?.audio_activity_policy ?? 0, perspectives: list.map((x) => x.id) };
  } catch {
    // the page meets the failure when it reads the answers
    return null;
  }
}

/** Sends the first requests of the view at `route`, as they are given `k`. */
function sendFor(route: string, k: Known) {
  const where = readLocation();
  const perspective = chosenPerspective(
    k.perspectives.map((id) => ({ id })),
    storedPerspective(),
  );
  const urls = firstRequests(route, { ...where, weekStart: storedWeekStart(), policy: k.policy, pId: perspective?.id ?? null });
  const sent = urls.filter((u) => sendEarly(u) !== null);
  if (sent.length) performance.mark(EARLY_REQUESTS_MARK, { detail: sent });
}

/** Early answers are for the first view: none is taken after it has been drawn. */
function closeOnceDrawn() {
  if (typeof PerformanceObserver === 'undefined') return;
  const seen = new PerformanceObserver((list) => {
    if (!list.getEntries().some((e) => e.name === DRAWN_MARK)) return;
    seen.disconnect();
    performance.mark(EARLY_UNUSED_MARK, { detail: closeEarly() });
  });
  seen.observe({ type: 'mark' });
}

/** Sends what the page needs first; settles once the view's first requests are out. */
function start(): Promise<void> {
  const route = routeFor(location.pathname);
  if (!route) return Promise.resolve();
  const settings = sendEarly(SETTINGS);
  const perspectives = sendEarly(PERSPECTIVES);
  if (!settings || !perspectives) return Promise.resolve();
  const learnt = learn(settings, perspectives);
  closeOnceDrawn();
  const hint = readHint();
  if (hint) sendFor(route.path, hint);
  const known = learnt.then((k) => {
    if (!k) return;
    writeHint(k);
    // nothing when the hint held: every address is out already
    sendFor(route.path, k);
  });
  return hint ? Promise.resolve() : known;
}

/** Settles once the first view's requests are out: work that would hold them up waits for it. */
export const firstRequestsOut = start();
