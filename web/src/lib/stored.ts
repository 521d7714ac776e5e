// What the page's address and the browser's storage say as the page starts,
// and how the settings and perspective in use are chosen from the server's
// lists: read by the shared state and by the requests sent before it exists.

import { type CivilDate, type SpanKind, type WeekStart, parseDate, todayInTokyo } from './tokyo';
import type { Perspective, SystemSettings } from '../types';

const SPANS: SpanKind[] = ['day', 'week', 'month', 'year', 'range'];
export const PERSPECTIVE_KEY = 've-karo.perspective';
export const WEEK_START_KEY = 've-karo.week-start';

/** The page and period the address names (today in Tokyo when it names no date). */
export function readLocation(): { path: string; date: CivilDate; span: SpanKind; until: CivilDate } {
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

export function storedWeekStart(): WeekStart {
  try {
    return localStorage.getItem(WEEK_START_KEY) === '1' ? 1 : 0;
  } catch {
    return 0;
  }
}

export function storedPerspective(): number | null {
  try {
    const v = localStorage.getItem(PERSPECTIVE_KEY);
    return v === null ? null : Number(v);
  } catch {
    return null;
  }
}

/** The perspective in use: the one wanted while it exists, else the first. */
export function chosenPerspective<P extends Pick<Perspective, 'id'>>(list: P[], wanted: number | null): P | null {
  return list.find((p) => p.id === wanted) ?? list[0] ?? null;
}

/** The settings record in use: the default one, else the first. */
export function settingsRow<S extends Pick<SystemSettings, 'role'>>(rows: S[]): S | null {
  return rows.find((r) => r.role === 'default') ?? rows[0] ?? null;
}
