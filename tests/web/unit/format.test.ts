import { formatClockDuration, formatDuration, formatDurationAxis } from '../../../web/src/lib/format';
import { textColorOn } from '../../../web/src/lib/color';

test.each([
  [0, '0秒'],
  [45, '45秒'],
  [60, '1分'],
  [750, '12分30秒'],
  [3599, '59分59秒'],
  [3600, '1時間00分'],
  [11159, '3時間05分'],
  [90061, '25時間01分'],
  [-600, '-10分'],
  [12.9, '12秒'],
])('formatDuration(%d) = %s', (s, text) => {
  expect(formatDuration(s)).toBe(text);
});

test('missing values show a dash', () => {
  expect(formatDuration(null)).toBe('—');
  expect(formatDuration(NaN)).toBe('—');
  expect(formatClockDuration(undefined)).toBe('—');
});

test('clock durations and axis texts', () => {
  expect(formatClockDuration(3725)).toBe('1:02:05');
  expect(formatClockDuration(59)).toBe('0:00:59');
  expect(formatDurationAxis(5400)).toBe('1.5時間');
  expect(formatDurationAxis(2400)).toBe('40分');
  expect(formatDurationAxis(30)).toBe('30秒');
});

describe('text on category colours', () => {
  test.each([
    ['#ffffff', '#10131f'],
    ['#7fffff', '#10131f'],
    ['#ffd700', '#10131f'],
    ['#17192d', '#fff'],
    ['#5b8def', '#fff'],
    ['red', '#fff'],
  ])('%s takes %s', (bg, fg) => {
    expect(textColorOn(bg)).toBe(fg);
  });
});
