// The calendar heatmap's arithmetic: which months a month or a year needs,
// the Tokyo day of each slot the month totals answer with, and the shade of
// a day by the hours recorded on it. Nothing here draws.

import type { Slot } from '../types';
import { type CivilDate, addMonths, daysInMonth, formatDate, weekday, weekdayJa } from './tokyo';

export type CalendarKind = 'month' | 'year';

/** One Tokyo day and the seconds recorded on it. */
export interface DayTotal {
  date: CivilDate;
  seconds: number;
}

/** The first day of each month the calendar of `kind` holding `c` covers, in order. */
export function calendarMonths(kind: CalendarKind, c: CivilDate): CivilDate[] {
  if (kind === 'month') return [{ y: c.y, m: c.m, d: 1 }];
  return Array.from({ length: 12 }, (_, i) => addMonths({ y: c.y, m: 1, d: 1 }, i));
}

/**
 * Every day of the month starting at `first` with the seconds of its slot
 * ("01" is the first of the month). A day without a slot counts zero; slots
 * past the month's end, which the month totals may carry, are left out.
 */
export function monthDays(first: CivilDate, slots: Slot[]): DayTotal[] {
  const byDay = new Map<number, number>();
  for (const s of slots) {
    const d = parseInt(s.index, 10);
    if (Number.isFinite(d)) byDay.set(d, (byDay.get(d) ?? 0) + (Number.isFinite(s.value) ? Math.max(0, s.value) : 0));
  }
  return Array.from({ length: daysInMonth(first.y, first.m) }, (_, i) => ({
    date: { y: first.y, m: first.m, d: i + 1 },
    seconds: byDay.get(i + 1) ?? 0,
  }));
}

const HOUR = 3600;

/** Upper bounds (exclusive) of the shades after "nothing": under 2 h, under 4 h, under 8 h, then 8 h or more. */
export const HEAT_STEPS = [2 * HOUR, 4 * HOUR, 8 * HOUR];

/** What each shade means, lightest first. */
export const HEAT_NAMES = ['記録なし', '2時間未満', '2〜4時間', '4〜8時間', '8時間以上'];

/** The shade of a day: 0 for nothing recorded, up to 4 for the eight-hour day and beyond. */
export function heatLevel(seconds: number): number {
  if (!(seconds > 0)) return 0;
  const i = HEAT_STEPS.findIndex((s) => seconds < s);
  return i < 0 ? HEAT_STEPS.length + 1 : i + 1;
}

/**
 * The colours of the shades on each page colour. Each step differs from
 * the next in lightness, so that the order reads without telling hues
 * apart; the last one stands out most against the page.
 */
export const HEAT_COLORS: Record<'dark' | 'light', string[]> = {
  dark: ['#232843', '#1f3f7a', '#2e62c0', '#5b8def', '#a9c6ff'],
  light: ['#e9edf5', '#b3c8f2', '#7ea2e8', '#3f72d9', '#1c418f'],
};

/** Totals of the days: their sum, the days with records, the average over those, the busiest day. */
export function summarizeDays(days: DayTotal[]) {
  let total = 0;
  let worked = 0;
  let best: DayTotal | null = null;
  for (const d of days) {
    total += d.seconds;
    if (d.seconds > 0) worked++;
    if (d.seconds > 0 && (!best || d.seconds > best.seconds)) best = d;
  }
  return { total, worked, average: worked ? total / worked : 0, best };
}

/** 5月1日(水) */
export function dayLabel(c: CivilDate): string {
  return `${c.m}月${c.d}日(${weekdayJa(c)})`;
}

/** The calendar's data: one [YYYY-MM-DD, seconds] pair per day. */
export function heatmapData(days: DayTotal[]): [string, number][] {
  return days.map((d) => [formatDate(d.date), d.seconds]);
}

/** Number of calendar rows of weeks from Monday to Sunday that the days, given in order, reach into. */
export function weekRows(days: DayTotal[]): number {
  if (!days.length) return 0;
  const offset = (weekday(days[0].date) + 6) % 7;
  return Math.ceil((offset + days.length) / 7);
}
