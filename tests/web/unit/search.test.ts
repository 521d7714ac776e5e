// The days of a search: records grouped by their Tokyo date.
import { matchDays } from '../../../web/src/lib/search';
import type { ActivityRecord } from '../../../web/src/types';

const rec = (start: string, duration: number, app: string, title: string): ActivityRecord => ({
  start_time: start,
  duration,
  app,
  title,
  distance_x: 0,
  distance_y: 0,
  strokes: 0,
  scrolls: 0,
});

test('matching records are totalled per Tokyo day, in date order; others and blank periods left out', () => {
  const days = matchDays(
    [
      rec('2024-05-02T09:00:00+09:00', 600, 'Code', 'main.cpp'),
      // 23:30 in Tokyo on 1 May is 14:30 UTC
      rec('2024-05-01T14:30:00Z', 300, 'Code', 'main.cpp — review'),
      rec('2024-05-01T00:10:00+09:00', 120, 'Code', 'main.cpp'),
      rec('2024-05-01T10:00:00+09:00', 900, 'Slack', '#開発'),
      rec('2024-05-01T11:00:00+09:00', 200, 'blank', 'blank'),
    ],
    'main',
  );
  expect(days.map((d) => [d.day, d.seconds, d.records])).toEqual([
    [{ y: 2024, m: 5, d: 1 }, 420, 2],
    [{ y: 2024, m: 5, d: 2 }, 600, 1],
  ]);
});
