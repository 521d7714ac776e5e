import { formatClockDuration, formatDuration, formatDurationAxis } from '../../../web/src/lib/format';
import { contrastRatio, textColorOn } from '../../../web/src/lib/color';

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
    ['#ffffff', '#000000'],
    ['#7fffff', '#000000'],
    ['#ffd700', '#000000'],
    ['#17192d', '#fff'],
    // white reads at only 3.2:1 on the default blue
    ['#5b8def', '#000000'],
    ['#3565cc', '#fff'],
    ['red', '#fff'],
  ])('%s takes %s', (bg, fg) => {
    expect(textColorOn(bg)).toBe(fg);
  });

  test('the chosen text reaches 4.5:1 on every colour', () => {
    let worst = 21;
    for (let v = 0; v < 0x1000000; v += 0x010307) {
      const bg = `#${v.toString(16).padStart(6, '0')}`;
      worst = Math.min(worst, contrastRatio(textColorOn(bg), bg)!);
    }
    expect(worst).toBeGreaterThanOrEqual(4.5);
  });
});
