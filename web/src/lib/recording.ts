// The recording state as the dashboard shows it: GET/POST/DELETE
// /api/ext/recording/. The pause is a deadline kept by the program; the
// dashboard counts the time left down locally between reads.

export type RecordingStateName = 'recording' | 'paused' | 'stopped';

export interface RecordingState {
  state: RecordingStateName;
  paused_since: string | null;
  paused_until: string | null;
  seconds_left: number | null;
}

export type PauseLength = '15m' | '1h' | 'tomorrow';

export const PAUSE_CHOICES: { length: PauseLength; label: string }[] = [
  { length: '15m', label: '15分間' },
  { length: '1h', label: '1時間' },
  { length: 'tomorrow', label: '明日まで' },
];

/** Time left as the header shows it: 14:59, 1:05:09 (rounded up to the second). */
export function formatTimeLeft(seconds: number): string {
  const total = Math.max(0, Math.ceil(seconds));
  const h = Math.floor(total / 3600);
  const m = Math.floor((total % 3600) / 60);
  const s = total % 60;
  const mm = h > 0 ? String(m).padStart(2, '0') : String(m);
  return `${h > 0 ? `${h}:` : ''}${mm}:${String(s).padStart(2, '0')}`;
}

/** Seconds left at `now` (ms) of a state read at `readAt` (ms); null when not paused. */
export function secondsLeftAt(state: RecordingState, readAt: number, now: number): number | null {
  if (state.seconds_left === null) return null;
  return Math.max(0, state.seconds_left - (now - readAt) / 1000);
}

/** The status text of the header. */
export function statusText(state: RecordingState | null, secondsLeft: number | null): string {
  if (!state) return '状態を確認中…';
  if (state.state === 'stopped') return '記録していません';
  if (state.state === 'paused' && secondsLeft !== null) return `一時停止中 あと ${formatTimeLeft(secondsLeft)}`;
  return '記録中';
}
