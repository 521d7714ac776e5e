// The dashboard's chart colours and the options every chart shares. Nothing
// here loads the charting library: views and components that only need a
// colour stay free of it.
//
// Options are written in the colours of the dark page; on a light page
// `forScheme` swaps each of those inks for its light counterpart when the
// chart is drawn, so that every chart follows the page without its view
// building its options twice.

import type { EChartsCoreOption } from 'echarts/core';
import type { ColorScheme } from '../lib/scheme';

export type ChartOption = EChartsCoreOption;

export const PALETTE = ['#5b8def', '#36c2a4', '#f2b84b', '#ef6f6c', '#a17fe0', '#4cc3e6', '#f08bc3', '#9ccc65', '#ff9f5a', '#7986cb'];

export const TEXT = '#c9cee0';
/** Records that match no category. */
export const UNMATCHED = '#5d6485';
export const MUTED = '#8a91ab';
export const GRID_LINE = 'rgba(255,255,255,0.07)';
export const TOOLTIP_BACKGROUND = '#232843';
export const TOOLTIP_BORDER = '#343b5e';
/** Text that stands out most: the tooltip's, a ring's centre. */
export const STRONG_TEXT = '#eef0f8';
/** The card behind a chart, for borders between shapes. */
export const PANEL = '#171b30';
/** The line of a daily goal across day bars; an amber of its own, apart from the palette's. */
export const GOAL_LINE = '#ffc857';
/** The bars of the period before, drawn faintly behind the current ones. */
export const PREVIOUS_BAR = 'rgba(160, 168, 200, 0.28)';
/** The track of the time line's zoom slider. */
export const SLIDER_BACKGROUND = 'rgba(255,255,255,0.04)';

/** Options every chart shares: dark background, Japanese-friendly fonts, quiet axes. */
export function baseOption(): ChartOption {
  return {
    backgroundColor: 'transparent',
    color: PALETTE,
    // drawn at once: the numbers matter more than the motion, and the page feels faster
    animation: false,
    textStyle: { color: TEXT, fontFamily: 'inherit' },
    tooltip: {
      backgroundColor: TOOLTIP_BACKGROUND,
      borderColor: TOOLTIP_BORDER,
      textStyle: { color: STRONG_TEXT },
      confine: true,
    },
    grid: { left: 8, right: 16, top: 24, bottom: 8, containLabel: true },
  };
}

export function axisStyle(extra: Record<string, unknown> = {}) {
  return {
    axisLine: { lineStyle: { color: GRID_LINE } },
    axisTick: { show: false },
    axisLabel: { color: MUTED },
    splitLine: { lineStyle: { color: GRID_LINE } },
    ...extra,
  };
}

/**
 * The inks of the dark page and what each becomes on the light one: texts
 * keep 4.5:1 against the white card, lines and faint bars stay faint.
 * Category and palette colours are the user's and stay as they are.
 */
const LIGHT_INKS: Record<string, string> = {
  [TEXT]: '#2b3150',
  [MUTED]: '#545b73',
  [GRID_LINE]: 'rgba(20,30,60,0.1)',
  [TOOLTIP_BACKGROUND]: '#ffffff',
  [TOOLTIP_BORDER]: '#c9cfe0',
  [STRONG_TEXT]: '#1a1f33',
  [PANEL]: '#ffffff',
  [GOAL_LINE]: '#8a5a00',
  [PREVIOUS_BAR]: 'rgba(90,100,140,0.25)',
  [SLIDER_BACKGROUND]: 'rgba(20,30,60,0.05)',
};

const inkKey = (s: string) => s.toLowerCase().replace(/\s+/g, '');
const LIGHT_BY_KEY = new Map(Object.entries(LIGHT_INKS).map(([k, v]) => [inkKey(k), v]));

/** The option as drawn on a page of `scheme`: dark inks swapped for light ones, everything else untouched. */
export function forScheme<T>(option: T, scheme: ColorScheme): T {
  if (scheme === 'dark') return option;
  const swap = (v: unknown): unknown => {
    if (typeof v === 'string') return LIGHT_BY_KEY.get(inkKey(v)) ?? v;
    if (Array.isArray(v)) return v.map(swap);
    if (v && typeof v === 'object' && Object.getPrototypeOf(v) === Object.prototype) {
      const out: Record<string, unknown> = {};
      for (const [k, x] of Object.entries(v)) out[k] = swap(x);
      return out;
    }
    return v; // functions, dates, class instances
  };
  return swap(option) as T;
}
