// Steps of duration axes and the order of category legends.
import { durationInterval, legendOrder } from '../../../web/src/components/options';

const H = 3600;

describe('duration axis steps', () => {
  test.each([
    [45 * 60, 600],
    [50 * 60, 600],
    [8 * H, 2 * H],
    [24 * H, 5 * H],
    // a year's months of 160 hours: steps of 50 hours, not 48
    [160 * H, 50 * H],
    [600 * H, 100 * H],
    [2000 * H, 500 * H],
  ])('up to %i s: a step of %i s', (max, step) => {
    expect(durationInterval(max)).toBe(step);
    expect(max / step).toBeLessThanOrEqual(6);
  });

  test('no step is a multiple of 24 hours that is not also a round number of hours', () => {
    for (let max = 60; max < 5000 * H; max *= 1.3) {
      const step = durationInterval(max)!;
      if (step >= H) expect([1, 2, 3, 5]).toContain(step / H / 10 ** Math.floor(Math.log10(step / H)));
    }
  });
});

test('legends list categories by name, the unmatched last, whatever their sizes', () => {
  expect(legendOrder(['調査・レビュー', '未分類', '開発', 'コミュニケーション', '開発'])).toEqual(['コミュニケーション', '開発', '調査・レビュー', '未分類']);
  expect(legendOrder(['b', '未分類', 'a'])).toEqual(legendOrder(['未分類', 'a', 'b']));
});
