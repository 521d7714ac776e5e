// A total against the same total of the period before.

export interface Change {
  current: number;
  previous: number;
  /** current − previous */
  delta: number;
  /** delta as a share of previous; null when the previous period held nothing */
  ratio: number | null;
}

export function compareTotals(current: number, previous: number): Change {
  const delta = current - previous;
  return { current, previous, delta, ratio: previous > 0 ? delta / previous : null };
}

/** The change alone, signed, for narrow columns: +1時間05分, −30分, ±0. */
export function formatDelta(c: Change, format: (v: number) => string): string {
  if (c.delta === 0) return '±0';
  return `${c.delta > 0 ? '+' : '−'}${format(Math.abs(c.delta))}`;
}

/**
 * The change as Japanese text, the amount in the given format and the share
 * to one decimal: +1時間05分（+12.5%）, −30分（−50.0%）, ±0. When the period
 * before held nothing there is no share to give.
 */
export function formatChange(c: Change, format: (v: number) => string): string {
  if (c.delta === 0) return '±0';
  const sign = c.delta > 0 ? '+' : '−';
  const amount = formatDelta(c, format);
  if (c.ratio === null) return `${amount}（前は記録なし）`;
  return `${amount}（${sign}${(Math.abs(c.ratio) * 100).toFixed(1)}%）`;
}

/** 'up', 'down' or 'same', for the colour of the change. */
export function direction(c: Change): 'up' | 'down' | 'same' {
  return c.delta > 0 ? 'up' : c.delta < 0 ? 'down' : 'same';
}
