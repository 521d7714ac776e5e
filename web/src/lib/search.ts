// The days on which the records of a search lie.

import { keywordMatcher } from './keyword';
import { type CivilDate, formatDate, parseApiTime, tokyoDateOf } from './tokyo';
import type { ActivityRecord } from '../types';

export interface DayTotal {
  day: CivilDate;
  seconds: number;
  records: number;
}

/** The days on which records matching `word` lie, with their time, in date order. */
export function matchDays(records: ActivityRecord[], word: string): DayTotal[] {
  const hit = keywordMatcher(word);
  const days = new Map<string, DayTotal>();
  for (const r of records) {
    if (r.title === 'blank' || !hit(r.app, r.title)) continue;
    const at = parseApiTime(r.start_time);
    if (!Number.isFinite(at)) continue;
    const day = tokyoDateOf(at);
    const key = formatDate(day);
    const t = days.get(key) ?? { day, seconds: 0, records: 0 };
    t.seconds += r.duration;
    t.records += 1;
    days.set(key, t);
  }
  return [...days.entries()].sort(([a], [b]) => (a < b ? -1 : 1)).map(([, t]) => t);
}
