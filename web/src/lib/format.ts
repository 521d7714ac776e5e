// Number and duration texts shown to the user.

/**
 * A duration in whole seconds as Japanese text: 45秒, 12分30秒, 3時間05分.
 * Seconds are dropped once the value reaches an hour. Negative values keep
 * their sign (hour totals can run below zero near a range boundary).
 */
/** Whole seconds split into sign, hours, minutes and seconds. */
function splitSeconds(seconds: number): { sign: string; h: number; m: number; s: number } {
  const total = Math.floor(Math.abs(seconds));
  return {
    sign: seconds < 0 ? '-' : '',
    h: Math.floor(total / 3600),
    m: Math.floor((total % 3600) / 60),
    s: total % 60,
  };
}

export function formatDuration(seconds: number | null | undefined): string {
  if (seconds == null || !Number.isFinite(seconds)) return '—';
  const { sign, h, m, s } = splitSeconds(seconds);
  if (h > 0) return `${sign}${h}時間${String(m).padStart(2, '0')}分`;
  if (m > 0) return `${sign}${m}分${s > 0 ? `${String(s).padStart(2, '0')}秒` : ''}`;
  return `${sign}${s}秒`;
}

/** Seconds as H:MM:SS for table columns. */
export function formatClockDuration(seconds: number | null | undefined): string {
  if (seconds == null || !Number.isFinite(seconds)) return '—';
  const { sign, h, m, s } = splitSeconds(seconds);
  return `${sign}${h}:${String(m).padStart(2, '0')}:${String(s).padStart(2, '0')}`;
}

/** Short axis text of a duration: 2.5時間, 40分, 30秒. */
export function formatDurationAxis(seconds: number): string {
  const a = Math.abs(seconds);
  if (a >= 3600) return `${+(seconds / 3600).toFixed(1)}時間`;
  if (a >= 60) return `${Math.round(seconds / 60)}分`;
  return `${Math.round(seconds)}秒`;
}

const groupFormat = new Intl.NumberFormat('ja-JP', { maximumFractionDigits: 1 });

export function formatNumber(n: number | null | undefined): string {
  if (n == null || !Number.isFinite(n)) return '—';
  return groupFormat.format(n);
}

export function formatPercent(part: number, whole: number): string {
  if (!whole) return '—';
  return `${((part / whole) * 100).toFixed(1)}%`;
}

/** Pixel distance as a readable length, assuming nothing about the screen: 1.2万px. */
export function formatDistance(px: number | null | undefined): string {
  if (px == null || !Number.isFinite(px)) return '—';
  if (Math.abs(px) >= 10000) return `${(px / 10000).toFixed(1)}万px`;
  return `${Math.round(px)}px`;
}
