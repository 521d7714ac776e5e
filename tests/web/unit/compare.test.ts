// A total against the period before, as numbers and as the text shown.
import { compareTotals, direction, formatChange, formatDelta } from '../../../web/src/lib/compare';
import { formatDuration } from '../../../web/src/lib/format';

describe('change against the period before', () => {
  test.each([
    // current, previous, delta, ratio, text
    [3 * 3600 + 900, 3 * 3600, 900, 900 / 10800, '+15分（+8.3%）'],
    [1800, 3600, -1800, -0.5, '−30分（−50.0%）'],
    [7200, 7200, 0, 0, '±0'],
    [5400, 0, 5400, null, '+1時間30分（前は記録なし）'],
    [0, 0, 0, null, '±0'],
    [0, 3600, -3600, -1, '−1時間00分（−100.0%）'],
    [8 * 3600, 4 * 3600, 4 * 3600, 1, '+4時間00分（+100.0%）'],
  ] as [number, number, number, number | null, string][])('%i s after %i s', (current, previous, delta, ratio, text) => {
    const c = compareTotals(current, previous);
    expect(c.delta).toBe(delta);
    if (ratio === null) expect(c.ratio).toBeNull();
    else expect(c.ratio).toBeCloseTo(ratio, 10);
    expect(formatChange(c, formatDuration)).toBe(text);
  });

  test('the direction follows the sign of the change', () => {
    expect([direction(compareTotals(2, 1)), direction(compareTotals(1, 2)), direction(compareTotals(1, 1))]).toEqual(['up', 'down', 'same']);
  });

  test('counts keep their own unit', () => {
    expect(formatChange(compareTotals(1500, 1200), (v) => `${v}回`)).toBe('+300回（+25.0%）');
  });
});

test('the change alone, for narrow columns', () => {
  expect([
    formatDelta(compareTotals(5400, 0), formatDuration),
    formatDelta(compareTotals(0, 60), formatDuration),
    formatDelta(compareTotals(1, 1), formatDuration),
  ]).toEqual(['+1時間30分', '−1分', '±0']);
});
