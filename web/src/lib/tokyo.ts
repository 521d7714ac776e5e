// Calendar arithmetic in the display zone, Asia/Tokyo, independent of the
// browser's own zone. Japan has kept UTC+9 without daylight saving since
// 1951, so a fixed offset is exact for every date the tracker can hold and
// spares us the browser's zone database entirely.

export const TOKYO_OFFSET_MS = 9 * 3600 * 1000;
const DAY_MS = 86400 * 1000;

/** A calendar date on the Tokyo wall clock; `m` runs 1..12. */
export interface CivilDate {
  y: number;
  m: number;
  d: number;
}

export type PeriodKind = 'day' | 'week' | 'month' | 'year';

const WEEKDAYS_JA = ['日', '月', '火', '水', '木', '金', '土'];

function pad(n: number, width = 2): string {
  return String(n).padStart(width, '0');
}

function fromUtcDate(u: Date): CivilDate {
  return { y: u.getUTCFullYear(), m: u.getUTCMonth() + 1, d: u.getUTCDate() };
}

/** Days since 1970-01-01 of a civil date (proleptic Gregorian). */
function dayNumber(c: CivilDate): number {
  return Math.round(Date.UTC(c.y, c.m - 1, c.d) / DAY_MS);
}

/** The Tokyo date of an instant (milliseconds since the epoch). */
export function tokyoDateOf(ms: number): CivilDate {
  return fromUtcDate(new Date(ms + TOKYO_OFFSET_MS));
}

export function todayInTokyo(now: number = Date.now()): CivilDate {
  return tokyoDateOf(now);
}

/** The instant of a Tokyo wall-clock time. */
export function tokyoInstant(c: CivilDate, h = 0, mi = 0, s = 0, ms = 0): number {
  return Date.UTC(c.y, c.m - 1, c.d, h, mi, s, ms) - TOKYO_OFFSET_MS;
}

export function formatDate(c: CivilDate): string {
  return `${pad(c.y, 4)}-${pad(c.m)}-${pad(c.d)}`;
}

/** Reads YYYY-MM-DD; answers null for anything else or an impossible date. */
export function parseDate(text: string | null | undefined): CivilDate | null {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text ?? '');
  if (!m) return null;
  const c = { y: +m[1], m: +m[2], d: +m[3] };
  const back = fromUtcDate(new Date(Date.UTC(c.y, c.m - 1, c.d)));
  return back.y === c.y && back.m === c.m && back.d === c.d ? c : null;
}

export function sameDate(a: CivilDate, b: CivilDate): boolean {
  return a.y === b.y && a.m === b.m && a.d === b.d;
}

export function compareDates(a: CivilDate, b: CivilDate): number {
  return dayNumber(a) - dayNumber(b);
}

export function addDays(c: CivilDate, n: number): CivilDate {
  return fromUtcDate(new Date(Date.UTC(c.y, c.m - 1, c.d + n)));
}

/** Moves by months, keeping the day where the target month has it (31 Jan + 1 = 29 Feb). */
export function addMonths(c: CivilDate, n: number): CivilDate {
  const first = new Date(Date.UTC(c.y, c.m - 1 + n, 1));
  const last = daysInMonth(first.getUTCFullYear(), first.getUTCMonth() + 1);
  return { y: first.getUTCFullYear(), m: first.getUTCMonth() + 1, d: Math.min(c.d, last) };
}

export function daysInMonth(y: number, m: number): number {
  return new Date(Date.UTC(y, m, 0)).getUTCDate();
}

/** 0 for Sunday through 6 for Saturday. */
export function weekday(c: CivilDate): number {
  return new Date(Date.UTC(c.y, c.m - 1, c.d)).getUTCDay();
}

/** The first day of a week: 0 Sunday (the week graphs' slots), 1 Monday (as offices count). */
export type WeekStart = 0 | 1;

/**
 * First and last day of the period of the given kind that holds `c`; weeks
 * start on Sunday unless `weekStart` says Monday.
 */
export function periodBounds(kind: PeriodKind, c: CivilDate, weekStart: WeekStart = 0): { first: CivilDate; last: CivilDate } {
  switch (kind) {
    case 'day':
      return { first: c, last: c };
    case 'week': {
      const first = addDays(c, -((weekday(c) - weekStart + 7) % 7));
      return { first, last: addDays(first, 6) };
    }
    case 'month':
      return { first: { y: c.y, m: c.m, d: 1 }, last: { y: c.y, m: c.m, d: daysInMonth(c.y, c.m) } };
    case 'year':
      return { first: { y: c.y, m: 1, d: 1 }, last: { y: c.y, m: 12, d: 31 } };
  }
}

/** The date moved by `n` whole periods (the period kind's own step). */
export function shiftPeriod(kind: PeriodKind, c: CivilDate, n: number): CivilDate {
  switch (kind) {
    case 'day':
      return addDays(c, n);
    case 'week':
      return addDays(c, 7 * n);
    case 'month':
      return addMonths(c, n);
    case 'year':
      return addMonths(c, 12 * n);
  }
}

/** The query-parameter form of a Tokyo wall-clock time: 2024-05-01 00:00:00.000000. */
export function toParam(c: CivilDate, time = '00:00:00.000000'): string {
  return `${formatDate(c)} ${time}`;
}

export interface RangeParams {
  start: string;
  end: string;
}

/** Inclusive bounds of whole days from `first` to `last`, as the API reads them. */
export function dayRangeParams(first: CivilDate, last: CivilDate): RangeParams {
  return { start: toParam(first), end: toParam(last, '23:59:59.999999') };
}

export function periodParams(kind: PeriodKind, c: CivilDate, weekStart: WeekStart = 0): RangeParams {
  const { first, last } = periodBounds(kind, c, weekStart);
  return dayRangeParams(first, last);
}

/** The instant bounds [start, end) of a period, for chart axes. */
export function periodInstants(kind: PeriodKind, c: CivilDate): { start: number; end: number } {
  const { first, last } = periodBounds(kind, c);
  return { start: tokyoInstant(first), end: tokyoInstant(addDays(last, 1)) };
}

/**
 * Reads a date-time text of the API: ISO 8601 with an offset
 * (2024-05-01T09:00:00.5+09:00) or the formatted form without one
 * (2024-05-01 09:00:00), which is Tokyo wall-clock time. NaN when unreadable.
 */
export function parseApiTime(text: string | null | undefined): number {
  const m = /^(\d{4})-(\d{2})-(\d{2})[T ](\d{2}):(\d{2})(?::(\d{2})(?:\.(\d{1,6}))?)?(Z|[+-]\d{2}(?::?\d{2})?)?$/.exec((text ?? '').trim());
  if (!m) return NaN;
  const frac = m[7] ? Math.floor(+(m[7] + '000000').slice(0, 6) / 1000) : 0;
  const wall = Date.UTC(+m[1], +m[2] - 1, +m[3], +m[4], +m[5], m[6] ? +m[6] : 0, frac);
  const zone = m[8];
  if (!zone) return wall - TOKYO_OFFSET_MS;
  if (zone === 'Z') return wall;
  const sign = zone[0] === '-' ? -1 : 1;
  const digits = zone.slice(1).replace(':', '');
  const offsetMin = +digits.slice(0, 2) * 60 + (digits.length > 2 ? +digits.slice(2, 4) : 0);
  return wall - sign * offsetMin * 60000;
}

function wallParts(ms: number) {
  const u = new Date(ms + TOKYO_OFFSET_MS);
  return {
    y: u.getUTCFullYear(),
    m: u.getUTCMonth() + 1,
    d: u.getUTCDate(),
    h: u.getUTCHours(),
    mi: u.getUTCMinutes(),
    s: u.getUTCSeconds(),
  };
}

/** HH:MM on the Tokyo clock. */
export function formatClock(ms: number, withSeconds = false): string {
  if (!Number.isFinite(ms)) return '—';
  const p = wallParts(ms);
  return withSeconds ? `${pad(p.h)}:${pad(p.mi)}:${pad(p.s)}` : `${pad(p.h)}:${pad(p.mi)}`;
}

/** YYYY/MM/DD HH:MM on the Tokyo clock. */
export function formatDateTime(ms: number, withSeconds = false): string {
  if (!Number.isFinite(ms)) return '—';
  const p = wallParts(ms);
  return `${p.y}/${pad(p.m)}/${pad(p.d)} ${formatClock(ms, withSeconds)}`;
}

/** ISO 8601 in Tokyo time with its offset, as the upload forms send it. */
export function toTokyoIso(ms: number): string {
  const p = wallParts(ms);
  return `${pad(p.y, 4)}-${pad(p.m)}-${pad(p.d)}T${pad(p.h)}:${pad(p.mi)}:${pad(p.s)}+09:00`;
}

export function weekdayJa(c: CivilDate): string {
  return WEEKDAYS_JA[weekday(c)];
}

/** The Japanese heading of a period: 2024年5月1日(水), 2024年5月5日〜5月11日, 2024年5月, 2024年. */
export function periodLabel(kind: PeriodKind, c: CivilDate, weekStart: WeekStart = 0): string {
  const { first, last } = periodBounds(kind, c, weekStart);
  switch (kind) {
    case 'day':
      return `${c.y}年${c.m}月${c.d}日(${weekdayJa(c)})`;
    case 'week':
      return rangeLabel(first, last);
    case 'month':
      return `${c.y}年${c.m}月`;
    case 'year':
      return `${c.y}年`;
  }
}

export const PERIOD_NAMES_JA: Record<PeriodKind, string> = { day: '日', week: '週', month: '月', year: '年' };

/**
 * Japanese label of a period slot as the periodical endpoints name it:
 * "09" (hour), "05 (Sun)" (week day), "01" (day of month), "01" (month).
 */
export function slotLabel(kind: PeriodKind, index: string): string {
  const n = parseInt(index, 10);
  switch (kind) {
    case 'day':
      return `${n}時`;
    case 'week': {
      const names: Record<string, string> = { Sun: '日', Mon: '月', Tue: '火', Wed: '水', Thu: '木', Fri: '金', Sat: '土' };
      const m = /\((\w{3})\)/.exec(index);
      return m && names[m[1]] ? `${n}日(${names[m[1]]})` : `${n}日`;
    }
    case 'month':
      return `${n}日`;
    case 'year':
      return `${n}月`;
  }
}

/** 2024年5月5日〜5月11日; the year is repeated only when it changes. */
export function rangeLabel(first: CivilDate, last: CivilDate): string {
  if (sameDate(first, last)) return `${first.y}年${first.m}月${first.d}日(${weekdayJa(first)})`;
  const tail = first.y !== last.y ? `${last.y}年${last.m}月${last.d}日` : `${last.m}月${last.d}日`;
  return `${first.y}年${first.m}月${first.d}日〜${tail}`;
}

/** A span of whole days chosen freely: a period kind, or 'range' from one date to another. */
export type SpanKind = PeriodKind | 'range';

export interface Bounds {
  first: CivilDate;
  last: CivilDate;
}

/** Number of days from `first` to `last`, both counted. */
export function daysIn(b: Bounds): number {
  return compareDates(b.last, b.first) + 1;
}

/**
 * The days a span covers: the period of `kind` holding `date`, or for a
 * range the days from `date` to `until` (swapped when given backwards).
 */
export function spanBounds(kind: SpanKind, date: CivilDate, until: CivilDate, weekStart: WeekStart = 0): Bounds {
  if (kind !== 'range') return periodBounds(kind, date, weekStart);
  return compareDates(date, until) <= 0 ? { first: date, last: until } : { first: until, last: date };
}

/** The span `n` steps away: whole periods of its kind, or for a range as many days as it holds. */
export function shiftSpan(kind: SpanKind, b: Bounds, n: number, weekStart: WeekStart = 0): Bounds {
  if (kind !== 'range') return periodBounds(kind, shiftPeriod(kind, b.first, n), weekStart);
  const step = daysIn(b) * n;
  return { first: addDays(b.first, step), last: addDays(b.last, step) };
}

export function spanLabel(kind: SpanKind, b: Bounds, weekStart: WeekStart = 0): string {
  return kind === 'range' ? rangeLabel(b.first, b.last) : periodLabel(kind, b.first, weekStart);
}
