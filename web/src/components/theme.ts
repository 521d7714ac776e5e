// The dashboard's chart colours and the options every chart shares. Nothing
// here loads the charting library: views and components that only need a
// colour stay free of it.

import type { EChartsCoreOption } from 'echarts/core';

export type ChartOption = EChartsCoreOption;

export const PALETTE = ['#5b8def', '#36c2a4', '#f2b84b', '#ef6f6c', '#a17fe0', '#4cc3e6', '#f08bc3', '#9ccc65', '#ff9f5a', '#7986cb'];

export const TEXT = '#c9cee0';
/** Records that match no category. */
export const UNMATCHED = '#5d6485';
export const MUTED = '#8a91ab';
export const GRID_LINE = 'rgba(255,255,255,0.07)';

/** Options every chart shares: dark background, Japanese-friendly fonts, quiet axes. */
export function baseOption(): ChartOption {
  return {
    backgroundColor: 'transparent',
    color: PALETTE,
    // drawn at once: the numbers matter more than the motion, and the page feels faster
    animation: false,
    textStyle: { color: TEXT, fontFamily: 'inherit' },
    tooltip: {
      backgroundColor: '#232843',
      borderColor: '#343b5e',
      textStyle: { color: '#eef0f8' },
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
