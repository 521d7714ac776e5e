// Time ranges and texts in Tokyo time, whatever the zone of the machine.
import {
  type PeriodKind,
  addMonths,
  daysIn,
  formatClock,
  parseApiTime,
  parseDate,
  periodBounds,
  periodLabel,
  periodParams,
  shiftPeriod,
  shiftSpan,
  slotLabel,
  spanBounds,
  spanLabel,
  todayInTokyo,
  toTokyoIso,
} from '../../../web/src/lib/tokyo';

describe('today', () => {
  test('is the Tokyo date, a day ahead of UTC late in the UTC evening', () => {
    // 2024-04-30 16:30 UTC is 2024-05-01 01:30 in Tokyo
    expect(todayInTokyo(Date.UTC(2024, 3, 30, 16, 30))).toEqual({ y: 2024, m: 5, d: 1 });
    expect(todayInTokyo(Date.UTC(2024, 3, 30, 14, 59))).toEqual({ y: 2024, m: 4, d: 30 });
  });
});

describe('period ranges', () => {
  const cases: [PeriodKind, string, string, string][] = [
    ['day', '2024-05-01', '2024-05-01 00:00:00.000000', '2024-05-01 23:59:59.999999'],
    // weeks run Sunday to Saturday; Wednesday 1 May belongs to the week of Sunday 28 April
    ['week', '2024-05-01', '2024-04-28 00:00:00.000000', '2024-05-04 23:59:59.999999'],
    ['week', '2024-05-05', '2024-05-05 00:00:00.000000', '2024-05-11 23:59:59.999999'],
    ['month', '2024-02-10', '2024-02-01 00:00:00.000000', '2024-02-29 23:59:59.999999'],
    ['month', '2023-02-10', '2023-02-01 00:00:00.000000', '2023-02-28 23:59:59.999999'],
    ['year', '2024-07-15', '2024-01-01 00:00:00.000000', '2024-12-31 23:59:59.999999'],
    ['week', '2024-12-31', '2024-12-29 00:00:00.000000', '2025-01-04 23:59:59.999999'],
  ];
  test.each(cases)('%s of %s', (kind, date, start, end) => {
    expect(periodParams(kind, parseDate(date)!)).toEqual({ start, end });
  });

  test('moving by months keeps the day where the month has it', () => {
    expect(addMonths(parseDate('2024-01-31')!, 1)).toEqual({ y: 2024, m: 2, d: 29 });
    expect(addMonths(parseDate('2024-03-31')!, -1)).toEqual({ y: 2024, m: 2, d: 29 });
    expect(shiftPeriod('year', parseDate('2024-02-29')!, 1)).toEqual({ y: 2025, m: 2, d: 28 });
    expect(shiftPeriod('week', parseDate('2024-12-30')!, 1)).toEqual({ y: 2025, m: 1, d: 6 });
    expect(shiftPeriod('day', parseDate('2024-03-01')!, -1)).toEqual({ y: 2024, m: 2, d: 29 });
  });

  test('impossible or malformed dates are refused', () => {
    for (const t of ['2024-02-30', '2024-13-01', '2024-5-1', '', 'today']) expect(parseDate(t)).toBeNull();
  });
});

describe('reading answers', () => {
  test('offset and wall-clock forms name the same instant', () => {
    const instant = Date.UTC(2024, 4, 1, 0, 0, 0, 500);
    expect(parseApiTime('2024-05-01T09:00:00.500000+09:00')).toBe(instant);
    expect(parseApiTime('2024-05-01T00:00:00.5Z')).toBe(instant);
    expect(parseApiTime('2024-05-01 09:00:00.5')).toBe(instant);
    expect(parseApiTime('2024-05-01 00:00:00.500000+0000')).toBe(instant);
    expect(parseApiTime('2024-05-01 09:00:00')).toBe(Date.UTC(2024, 4, 1));
  });

  test('unreadable texts give NaN', () => {
    for (const t of ['', '2024-05-01', 'yesterday', null]) expect(parseApiTime(t)).toBeNaN();
  });

  test('clock texts are Tokyo time', () => {
    expect(formatClock(Date.UTC(2024, 4, 1, 15, 5))).toBe('00:05');
    expect(formatClock(Date.UTC(2024, 4, 1, 0, 0, 7), true)).toBe('09:00:07');
    expect(toTokyoIso(Date.UTC(2024, 4, 1, 15, 5, 9))).toBe('2024-05-02T00:05:09+09:00');
  });
});

describe('labels', () => {
  test('period headings', () => {
    expect(periodLabel('day', parseDate('2024-05-01')!)).toBe('2024年5月1日(水)');
    expect(periodLabel('week', parseDate('2024-05-01')!)).toBe('2024年4月28日〜5月4日');
    expect(periodLabel('week', parseDate('2024-12-31')!)).toBe('2024年12月29日〜2025年1月4日');
    expect(periodLabel('month', parseDate('2024-05-01')!)).toBe('2024年5月');
  });

  test('slot labels of the periodical graphs', () => {
    expect(slotLabel('day', '09')).toBe('9時');
    expect(slotLabel('week', '05 (Sun)')).toBe('5日(日)');
    expect(slotLabel('month', '31')).toBe('31日');
    expect(slotLabel('year', '12')).toBe('12月');
  });
});

describe('weeks from Monday and chosen ranges, in Tokyo time', () => {
  const d = (text: string) => parseDate(text)!;
  test.each([
    // a day, its Monday week, its Sunday week
    ['2024-05-01', '2024-04-29', '2024-05-05', '2024-04-28', '2024-05-04'], // Wednesday
    ['2024-05-05', '2024-04-29', '2024-05-05', '2024-05-05', '2024-05-11'], // Sunday ends the Monday week
    ['2024-05-06', '2024-05-06', '2024-05-12', '2024-05-05', '2024-05-11'], // Monday starts it
    ['2025-01-01', '2024-12-30', '2025-01-05', '2024-12-29', '2025-01-04'], // across the year
    ['2024-03-01', '2024-02-26', '2024-03-03', '2024-02-25', '2024-03-02'], // after a leap day
  ])('%s lies in the Monday week %s..%s and the Sunday week %s..%s', (day, mon1, mon7, sun1, sun7) => {
    expect(periodBounds('week', d(day), 1)).toEqual({ first: d(mon1), last: d(mon7) });
    expect(periodBounds('week', d(day), 0)).toEqual({ first: d(sun1), last: d(sun7) });
    expect(periodParams('week', d(day), 1)).toEqual({ start: `${mon1} 00:00:00.000000`, end: `${mon7} 23:59:59.999999` });
  });

  test('the Monday week of a late evening in Tokyo is the one of the Tokyo date, wherever the browser runs', () => {
    // Sunday 5 May 23:30 in Tokyo is still Sunday morning in New York and Los Angeles
    const sundayNight = Date.UTC(2024, 4, 5, 14, 30);
    const b = periodBounds('week', todayInTokyo(sundayNight), 1);
    expect(b).toEqual({ first: d('2024-04-29'), last: d('2024-05-05') });
    // and one hour later it is Monday: a new week
    expect(periodBounds('week', todayInTokyo(sundayNight + 3600e3), 1).first).toEqual(d('2024-05-06'));
    expect(periodLabel('week', d('2024-05-05'), 1)).toBe('2024年4月29日〜5月5日');
  });

  test.each([
    ['2024-05-10', '2024-05-01', '2024-05-01', '2024-05-10', 10],
    ['2024-05-01', '2024-05-01', '2024-05-01', '2024-05-01', 1],
    ['2024-12-25', '2025-01-05', '2024-12-25', '2025-01-05', 12],
  ])('a range from %s to %s covers %s..%s (%i days)', (from, to, first, last, days) => {
    const b = spanBounds('range', d(from), d(to));
    expect(b).toEqual({ first: d(first), last: d(last) });
    expect(daysIn(b)).toBe(days);
  });

  test('a range steps by its own length; periods step by their kind', () => {
    const r = spanBounds('range', d('2024-05-01'), d('2024-05-10'));
    expect(shiftSpan('range', r, -1)).toEqual({ first: d('2024-04-21'), last: d('2024-04-30') });
    expect(shiftSpan('range', r, 1)).toEqual({ first: d('2024-05-11'), last: d('2024-05-20') });
    expect(shiftSpan('week', periodBounds('week', d('2024-05-01'), 1), -1, 1)).toEqual({ first: d('2024-04-22'), last: d('2024-04-28') });
    expect(shiftSpan('month', periodBounds('month', d('2024-03-31')), -1)).toEqual({ first: d('2024-02-01'), last: d('2024-02-29') });
    expect(spanLabel('range', r)).toBe('2024年5月1日〜5月10日');
  });
});
