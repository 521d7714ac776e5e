// The calendar heatmap's days and shades, in Tokyo days whatever the machine's zone.
import { HEAT_COLORS, HEAT_NAMES, calendarMonths, heatLevel, heatmapData, monthDays, summarizeDays, weekRows } from '../../../web/src/lib/heatmap';
import { contrastRatio, textColorOn } from '../../../web/src/lib/color';
import { calendarOption } from '../../../web/src/components/calendarOption';

const H = 3600;

describe('the months a calendar asks for', () => {
  test('a month: its own first day', () => {
    expect(calendarMonths('month', { y: 2024, m: 2, d: 29 })).toEqual([{ y: 2024, m: 2, d: 1 }]);
  });
  test('a year: the first of each of its twelve months', () => {
    const months = calendarMonths('year', { y: 2024, m: 7, d: 31 });
    expect(months).toHaveLength(12);
    expect(months[0]).toEqual({ y: 2024, m: 1, d: 1 });
    expect(months[1]).toEqual({ y: 2024, m: 2, d: 1 });
    expect(months[11]).toEqual({ y: 2024, m: 12, d: 1 });
  });
});

describe('the days of a month from its slots', () => {
  test('every day of the month, a missing slot counting zero', () => {
    const days = monthDays({ y: 2024, m: 2, d: 1 }, [
      { index: '01', value: 3600 },
      { index: '29', value: 60 },
    ]);
    expect(days).toHaveLength(29);
    expect(days[0]).toEqual({ date: { y: 2024, m: 2, d: 1 }, seconds: 3600 });
    expect(days[1].seconds).toBe(0);
    expect(days[28]).toEqual({ date: { y: 2024, m: 2, d: 29 }, seconds: 60 });
  });
  test('slots past the end of the month, unreadable or negative values are left out', () => {
    const days = monthDays({ y: 2023, m: 2, d: 1 }, [
      { index: '29', value: 100 },
      { index: '31', value: 100 },
      { index: 'x', value: 5 },
      { index: '03', value: -5 },
      { index: '04', value: Number.NaN },
    ]);
    expect(days).toHaveLength(28);
    expect(days.reduce((t, d) => t + d.seconds, 0)).toBe(0);
  });
  test('the data pairs name each Tokyo day', () => {
    expect(heatmapData(monthDays({ y: 2024, m: 5, d: 1 }, [{ index: '05', value: 7 }]))[4]).toEqual(['2024-05-05', 7]);
  });
});

test.each([
  [0, 0],
  [-1, 0],
  [Number.NaN, 0],
  [1, 1],
  [2 * H - 1, 1],
  [2 * H, 2],
  [4 * H - 1, 2],
  [4 * H, 3],
  [8 * H - 1, 3],
  [8 * H, 4],
  [14 * H, 4],
])('%f seconds: shade %i', (seconds, level) => {
  expect(heatLevel(seconds)).toBe(level);
});

describe.each(Object.entries(HEAT_COLORS))('the shades of the %s page', (_, colors) => {
  test('one colour per shade, each with a day number readable on it', () => {
    expect(colors).toHaveLength(HEAT_NAMES.length);
    for (const c of colors) expect(contrastRatio(textColorOn(c), c)).toBeGreaterThanOrEqual(4.5);
  });
  test('each shade stands apart from the one before', () => {
    for (let i = 1; i < colors.length; i++) expect(contrastRatio(colors[i], colors[i - 1])).toBeGreaterThan(1.3);
  });
});

test('the days are summed, counted and averaged over the days with records', () => {
  const days = monthDays({ y: 2024, m: 5, d: 1 }, [
    { index: '01', value: 2 * H },
    { index: '02', value: 6 * H },
  ]);
  const s = summarizeDays(days);
  expect(s).toMatchObject({ total: 8 * H, worked: 2, average: 4 * H });
  expect(s.best?.date).toEqual({ y: 2024, m: 5, d: 2 });
  expect(summarizeDays(monthDays({ y: 2024, m: 5, d: 1 }, []))).toMatchObject({ total: 0, worked: 0, average: 0, best: null });
});

test.each([
  // May 2024 starts on a Wednesday: 2 + 31 days in Monday weeks
  [2024, 5, 5],
  // February 2021 starts on a Monday and fills four weeks exactly
  [2021, 2, 4],
  // September 2024 starts on a Sunday: 6 + 30 days
  [2024, 9, 6],
])('%i-%i spans %i week rows from Monday', (y, m, rows) => {
  expect(weekRows(monthDays({ y, m, d: 1 }, []))).toBe(rows);
});

test('the option shades by the same steps as heatLevel', () => {
  const days = monthDays({ y: 2024, m: 5, d: 1 }, [{ index: '01', value: 3 * H }]);
  const o = calendarOption('month', '2024-05', days, HEAT_COLORS.light, false, 5) as {
    visualMap: { pieces: { value?: number; gt?: number; gte?: number; lt?: number; color: string }[] };
  };
  // as the charting library reads them: a piece's own value first, then the intervals in order
  const inPiece = (v: number) => {
    const exact = o.visualMap.pieces.findIndex((p) => p.value === v);
    if (exact >= 0) return exact;
    return o.visualMap.pieces.findIndex(
      (p) => p.value === undefined && (p.gt === undefined || v > p.gt) && (p.gte === undefined || v >= p.gte) && (p.lt === undefined || v < p.lt),
    );
  };
  for (const v of [0, 1, 2 * H - 1, 2 * H, 5 * H, 8 * H, 20 * H]) expect(inPiece(v)).toBe(heatLevel(v));
  expect(o.visualMap.pieces.map((p) => p.color)).toEqual(HEAT_COLORS.light);
});
