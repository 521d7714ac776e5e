import { describe, expect, it } from 'vitest';
import { formatTimeLeft, secondsLeftAt, statusText, type RecordingState } from '../../../web/src/lib/recording';
import { hoursMinutes } from '../../../web/src/lib/workhours';

const paused: RecordingState = {
  state: 'paused',
  paused_since: '2024-05-01T12:10:00+09:00',
  paused_until: '2024-05-01T12:25:00+09:00',
  seconds_left: 900,
};

describe('recording state texts', () => {
  it('counts the time left down from the moment it was read', () => {
    expect(secondsLeftAt(paused, 1_000, 1_000)).toBe(900);
    expect(secondsLeftAt(paused, 1_000, 61_500)).toBeCloseTo(839.5);
    expect(secondsLeftAt(paused, 1_000, 10_000_000)).toBe(0);
    expect(secondsLeftAt({ ...paused, state: 'recording', seconds_left: null }, 0, 0)).toBeNull();
  });
  it('writes the time left as a clock, rounded up to the second', () => {
    const cases: [number, string][] = [
      [900, '15:00'],
      [839.5, '14:00'],
      [59, '0:59'],
      [0.2, '0:01'],
      [0, '0:00'],
      [3600, '1:00:00'],
      [3909, '1:05:09'],
      [42_000, '11:40:00'],
    ];
    for (const [s, text] of cases) expect(formatTimeLeft(s)).toBe(text);
  });
  it('names each state', () => {
    expect(statusText(null, null)).toBe('状態を確認中…');
    expect(statusText({ ...paused, state: 'recording', seconds_left: null }, null)).toBe('記録中');
    expect(statusText(paused, 61)).toBe('一時停止中 あと 1:01');
    // stopped wins over a pause: nothing records either way
    expect(statusText({ ...paused, state: 'stopped' }, 61)).toBe('記録していません');
  });
});

describe('work-hours texts', () => {
  it('writes durations as hours and minutes, rounded down', () => {
    const cases: [number, string][] = [
      [0, '0:00'],
      [59, '0:00'],
      [8220, '2:17'],
      [24780, '6:53'],
      [36000, '10:00'],
      [-5, '0:00'],
    ];
    for (const [s, text] of cases) expect(hoursMinutes(s)).toBe(text);
  });
});
