// Work stretches and pauses of a day from the working-time bars.

/** A pause longer than this separates two stretches of work. */
export const PAUSE_GAP_SECONDS = 180;

export interface Span {
  start: number; // ms since the epoch
  end: number;
}

export interface WorkSummary {
  stretches: Span[];
  pauses: Span[];
  workSeconds: number;
  pauseSeconds: number;
  first: number | null;
  last: number | null;
}

/**
 * Joins bars (work stretches or single records, in time order) into
 * stretches the way the working-time chart does: a gap of more than three
 * minutes after the end of the previous bar starts a new stretch. The pauses
 * are the gaps between stretches.
 */
export function summarizeWork(bars: Span[]): WorkSummary {
  const sorted = [...bars].filter((b) => Number.isFinite(b.start) && Number.isFinite(b.end)).sort((a, b) => a.start - b.start);
  const stretches: Span[] = [];
  for (const b of sorted) {
    const open = stretches[stretches.length - 1];
    if (open && b.start - open.end <= PAUSE_GAP_SECONDS * 1000) {
      open.end = Math.max(open.end, b.end);
    } else {
      stretches.push({ start: b.start, end: b.end });
    }
  }
  const pauses: Span[] = [];
  for (let i = 1; i < stretches.length; i++) pauses.push({ start: stretches[i - 1].end, end: stretches[i].start });
  const seconds = (spans: Span[]) => spans.reduce((t, s) => t + Math.max(0, s.end - s.start), 0) / 1000;
  return {
    stretches,
    pauses,
    workSeconds: Math.round(seconds(stretches)),
    pauseSeconds: Math.round(seconds(pauses)),
    first: stretches.length ? stretches[0].start : null,
    last: stretches.length ? stretches[stretches.length - 1].end : null,
  };
}
