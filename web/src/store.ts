// The state every view shares: the page, the date and span in view, the
// perspective and the audio policy. Date and span (and the end of a chosen
// range) live in the address so a reload or a bookmark shows the same
// period; the perspective and the first day of the week are remembered in
// the browser.

import { useEffect, useRef, useState } from 'preact/hooks';
import { ApiError, api, errorMessage } from './api';
import { connectionState, onConnectionChange } from './lib/connection';
import { confirmLeave } from './lib/unsaved';
import { type CivilDate, type SpanKind, type WeekStart, formatDate, parseDate, todayInTokyo } from './lib/tokyo';
import type { Perspective, SystemSettings } from './types';

export interface AppState {
  path: string;
  date: CivilDate;
  span: SpanKind;
  /** The last day of a chosen range (span 'range'); else the same as `date`. */
  until: CivilDate;
  /** The first day of the week where a view may count weeks from Monday. */
  weekStart: WeekStart;
  perspectives: Perspective[] | null;
  perspectivesError: string | null;
  perspectiveId: number | null;
  settings: SystemSettings | null;
  settingsError: string | null;
  settingsLoaded: boolean;
  policy: number;
}

const SPANS: SpanKind[] = ['day', 'week', 'month', 'year', 'range'];
const PERSPECTIVE_KEY = 've-karo.perspective';
const WEEK_START_KEY = 've-karo.week-start';

function readLocation(): Pick<AppState, 'path' | 'date' | 'span' | 'until'> {
  const q = new URLSearchParams(location.search);
  const span = q.get('span') as SpanKind | null;
  const date = parseDate(q.get('date')) ?? todayInTokyo();
  return {
    path: location.pathname,
    date,
    span: span && SPANS.includes(span) ? span : 'day',
    until: parseDate(q.get('until')) ?? date,
  };
}

function storedWeekStart(): WeekStart {
  try {
    return localStorage.getItem(WEEK_START_KEY) === '1' ? 1 : 0;
  } catch {
    return 0;
  }
}

function storedPerspective(): number | null {
  try {
    const v = localStorage.getItem(PERSPECTIVE_KEY);
    return v === null ? null : Number(v);
  } catch {
    return null;
  }
}

let state: AppState = {
  ...readLocation(),
  weekStart: storedWeekStart(),
  perspectives: null,
  perspectivesError: null,
  perspectiveId: null,
  settings: null,
  settingsError: null,
  settingsLoaded: false,
  policy: 0,
};

const listeners = new Set<() => void>();

export function getState(): AppState {
  return state;
}

function setState(patch: Partial<AppState>) {
  state = { ...state, ...patch };
  listeners.forEach((l) => l());
}

export function useAppState(): AppState {
  const [, force] = useState(0);
  const seen = useRef(state);
  seen.current = state;
  useEffect(() => {
    const l = () => force((n) => n + 1);
    listeners.add(l);
    // a change between this render and the subscription (an answer that
    // came back meanwhile) would otherwise go unseen
    if (seen.current !== state) l();
    return () => {
      listeners.delete(l);
    };
  }, []);
  return state;
}

function search(date: CivilDate, span: SpanKind, until: CivilDate): string {
  const q = new URLSearchParams();
  if (formatDate(date) !== formatDate(todayInTokyo())) q.set('date', formatDate(date));
  if (span !== 'day') q.set('span', span);
  if (span === 'range') q.set('until', formatDate(until));
  const s = q.toString();
  return s ? `?${s}` : '';
}

/**
 * Client-side navigation to another page route, keeping the period in view.
 * Answers false when the user chose to stay on a page with unsaved changes.
 */
export function navigate(path: string): boolean {
  if (path === state.path) return true;
  if (!confirmLeave()) return false;
  history.pushState(null, '', path + search(state.date, state.span, state.until));
  setState({ path });
  window.scrollTo(0, 0);
  return true;
}

export function setPeriod(date: CivilDate, span: SpanKind = state.span, until: CivilDate = span === 'range' ? state.until : date) {
  history.replaceState(null, '', state.path + search(date, span, until));
  setState({ date, span, until });
}

/** Shows the days from `first` to `last`. */
export function setRange(first: CivilDate, last: CivilDate) {
  setPeriod(first, 'range', last);
}

export function setWeekStart(weekStart: WeekStart) {
  try {
    localStorage.setItem(WEEK_START_KEY, String(weekStart));
  } catch {
    // kept for the page only
  }
  setState({ weekStart });
}

export function setPerspective(id: number | null) {
  try {
    if (id === null) localStorage.removeItem(PERSPECTIVE_KEY);
    else localStorage.setItem(PERSPECTIVE_KEY, String(id));
  } catch {
    // private windows may refuse storage; the choice then lasts for the page
  }
  setState({ perspectiveId: id });
}

window.addEventListener('popstate', () => {
  const next = readLocation();
  if (next.path !== state.path && !confirmLeave()) {
    // the browser has moved already: put the page that stays back in the address
    history.pushState(null, '', state.path + search(state.date, state.span, state.until));
    return;
  }
  setState(next);
});

// what failed for lack of a server is asked for again once it answers
let perspectivesUnreachable = false;
let settingsUnreachable = false;
let recoveriesSeen = 0;
onConnectionChange(() => {
  const { recoveries } = connectionState();
  if (recoveries === recoveriesSeen) return;
  recoveriesSeen = recoveries;
  if (perspectivesUnreachable) void loadPerspectives();
  if (settingsUnreachable) void loadSettings();
});

const isUnreachable = (e: unknown) => e instanceof ApiError && e.unreachable;

/** Loads (again) the list of perspectives, keeping the chosen one when it still exists. */
export async function loadPerspectives() {
  try {
    const list = await api.get<Perspective[]>('/api/user_def/Perspective/');
    const wanted = state.perspectiveId ?? storedPerspective();
    const keep = list.find((p) => p.id === wanted) ?? list[0] ?? null;
    perspectivesUnreachable = false;
    setState({ perspectives: list, perspectivesError: null, perspectiveId: keep ? keep.id : null });
  } catch (e) {
    perspectivesUnreachable = isUnreachable(e);
    setState({ perspectives: [], perspectivesError: errorMessage(e), perspectiveId: null });
  }
}

export async function loadSettings() {
  try {
    const rows = await api.get<SystemSettings[]>('/api/SystemSettings/');
    const row = rows.find((r) => r.role === 'default') ?? rows[0] ?? null;
    settingsUnreachable = false;
    setState({ settings: row, settingsError: null, settingsLoaded: true, policy: row?.audio_activity_policy ?? 0 });
  } catch (e) {
    settingsUnreachable = isUnreachable(e);
    setState({ settingsError: errorMessage(e), settingsLoaded: true });
  }
}

/** Stores the audio policy in the settings record (creating it when there is none). */
export async function savePolicy(policy: number) {
  const previous = state.policy;
  setState({ policy });
  try {
    const row = state.settings
      ? await api.patch<SystemSettings>(`/api/SystemSettings/${state.settings.id}/`, { audio_activity_policy: policy })
      : await api.post<SystemSettings>('/api/SystemSettings/', { audio_activity_policy: policy });
    setState({ settings: row, settingsError: null, policy: row.audio_activity_policy });
  } catch (e) {
    setState({ policy: previous, settingsError: errorMessage(e) });
  }
}

export function replaceSettings(row: SystemSettings) {
  setState({ settings: row, policy: row.audio_activity_policy });
}

export function currentPerspective(s: AppState = state): Perspective | null {
  return s.perspectives?.find((p) => p.id === s.perspectiveId) ?? null;
}
