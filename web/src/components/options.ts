// Chart options of the dashboard's recurring chart kinds.

import { formatDuration, formatDurationAxis, formatNumber, formatDistance } from '../lib/format';
import { formatClock } from '../lib/tokyo';
import {
  type ChartOption,
  GOAL_LINE,
  MUTED,
  PALETTE,
  PANEL,
  PREVIOUS_BAR,
  SLIDER_BACKGROUND,
  STRONG_TEXT,
  TEXT,
  UNMATCHED,
  axisStyle,
  baseOption,
} from './theme';

export type ValueKind = 'duration' | 'strokes' | 'scrolls' | 'distance';

export const VALUE_NAMES: Record<ValueKind, string> = {
  duration: '時間',
  strokes: '打鍵数',
  scrolls: 'スクロール',
  distance: '移動距離',
};

export function formatValue(kind: ValueKind, v: number): string {
  if (kind === 'duration') return formatDuration(v);
  if (kind === 'distance') return formatDistance(v);
  return `${formatNumber(v)}回`;
}

// Steps of a duration axis that read as whole units: minutes on a clock up
// to an hour, then hours counted as people count them (1, 2, 3, 5, 10, 20,
// 50, 100... hours; never 48 or 96).
const HOUR = 3600;
const DURATION_STEPS = [
  10,
  30,
  60,
  120,
  300,
  600,
  900,
  1800,
  HOUR,
  2 * HOUR,
  3 * HOUR,
  5 * HOUR,
  10 * HOUR,
  20 * HOUR,
  50 * HOUR,
  100 * HOUR,
  200 * HOUR,
  500 * HOUR,
];

/** An axis step for durations up to `max` seconds giving at most six ticks on whole minutes or hours. */
export function durationInterval(max: number): number | undefined {
  if (!(max > 0)) return undefined;
  return DURATION_STEPS.find((s) => max / s <= 6) ?? Math.ceil(max / 5 / (1000 * HOUR)) * 1000 * HOUR;
}

/**
 * The order of category names in every legend: by name as Japanese sorts
 * it, with the records that match nothing last, so that a category keeps
 * its place from one view to the next whatever its size.
 */
export function legendOrder(names: string[], unmatched = '未分類'): string[] {
  const collator = new Intl.Collator('ja');
  return [...new Set(names)].sort((a, b) => (a === unmatched ? 1 : 0) - (b === unmatched ? 1 : 0) || collator.compare(a, b));
}

function valueAxis(kind: ValueKind, values: number[]) {
  const max = Math.max(0, ...values);
  const step = kind === 'duration' ? durationInterval(max) : undefined;
  return {
    type: 'value',
    ...axisStyle(),
    interval: step,
    // end on a whole step so that the last label is a round one
    max: step ? Math.ceil(max / step) * step : undefined,
    axisLabel: { color: MUTED, formatter: (v: number) => axisValue(kind, v) },
  };
}

/** Category colours as charts draw them: the no-match colour is too dark for a dark page. */
export function chartColor(color: string | null | undefined, fallback: string): string {
  if (!color || color.toLowerCase() === '#17192d') return fallback;
  return color;
}

function axisValue(kind: ValueKind, v: number): string {
  if (v === 0) return '0';
  if (kind === 'duration') return formatDurationAxis(v);
  if (kind === 'distance') return formatDistance(v);
  return formatNumber(v);
}

export { GOAL_LINE, PREVIOUS_BAR };

/**
 * Vertical bars over labelled slots (hours, days, months). With `previous`,
 * the same slots of the period before stand faintly behind, slot by slot.
 */
export function slotBarOption(
  labels: string[],
  values: number[],
  kind: ValueKind,
  color = PALETTE[0],
  previous?: { name: string; values: number[] },
  goal?: { value: number; label: string },
): ChartOption {
  const behind = previous
    ? [
        {
          type: 'bar',
          name: previous.name,
          data: labels.map((_, i) => previous.values[i] ?? 0),
          barMaxWidth: 28,
          z: 1,
          itemStyle: { color: PREVIOUS_BAR, borderRadius: [4, 4, 0, 0] },
          emphasis: { disabled: true },
        },
      ]
    : [];
  return {
    ...baseOption(),
    tooltip: {
      ...(baseOption().tooltip as object),
      trigger: 'axis',
      axisPointer: { type: 'shadow' },
      valueFormatter: (v: number) => formatValue(kind, v),
    },
    xAxis: { type: 'category', data: labels, ...axisStyle({ splitLine: { show: false } }) },
    yAxis: valueAxis(kind, [...values, ...(previous?.values ?? []), ...(goal ? [goal.value] : [])]),
    series: [
      ...behind,
      {
        type: 'bar',
        name: VALUE_NAMES[kind],
        data: values,
        barMaxWidth: 28,
        // over the bar of the period before, not beside it
        barGap: '-100%',
        z: 2,
        itemStyle: { color, borderRadius: [4, 4, 0, 0] },
        markLine: goal
          ? {
              silent: true,
              symbol: 'none',
              lineStyle: { color: GOAL_LINE, type: 'dashed', width: 1.5 },
              label: { color: GOAL_LINE, formatter: goal.label, position: 'insideEndTop' },
              data: [{ yAxis: goal.value }],
            }
          : undefined,
      },
    ],
  };
}

export interface StackSeries {
  name: string;
  color: string;
  values: number[];
}

/** Bars stacked by category over the same slots. */
export function stackedOption(labels: string[], series: StackSeries[], kind: ValueKind, horizontal = false): ChartOption {
  const cat = { type: 'category', data: labels, ...axisStyle({ splitLine: { show: false } }) };
  const totals = labels.map((_, i) => series.reduce((t, x) => t + Math.max(0, x.values[i] ?? 0), 0));
  const val = valueAxis(kind, totals);
  return {
    ...baseOption(),
    grid: { left: 8, right: 16, top: 40, bottom: 8, containLabel: true },
    legend: { type: 'scroll', top: 0, textStyle: { color: MUTED }, pageTextStyle: { color: MUTED } },
    tooltip: {
      ...(baseOption().tooltip as object),
      trigger: 'axis',
      axisPointer: { type: 'shadow' },
      valueFormatter: (v: number) => formatValue(kind, v),
    },
    xAxis: horizontal ? val : cat,
    yAxis: horizontal ? { ...cat, inverse: true } : val,
    series: legendOrder(series.map((s) => s.name)).map((name) => {
      const s = series.find((x) => x.name === name)!;
      return {
        type: 'bar',
        stack: 'all',
        name: s.name,
        data: s.values,
        barMaxWidth: 36,
        itemStyle: { color: chartColor(s.color, UNMATCHED) },
        emphasis: { focus: 'series' },
      };
    }),
  };
}

export interface NamedValue {
  name: string;
  value: number;
  color?: string;
}

/** A ring of shares, largest first, with the total in its middle. */
export function donutOption(items: NamedValue[], centre: string): ChartOption {
  return {
    ...baseOption(),
    tooltip: {
      ...(baseOption().tooltip as object),
      trigger: 'item',
      formatter: (p: { name: string; value: number; percent: number }) => `${escapeHtml(p.name)}<br/>${formatDuration(p.value)}（${p.percent}%）`,
    },
    legend: {
      type: 'scroll',
      orient: 'vertical',
      right: 0,
      top: 'middle',
      data: legendOrder(items.map((i) => i.name)),
      textStyle: { color: MUTED },
      pageTextStyle: { color: MUTED },
    },
    graphic: [],
    title: undefined,
    series: [
      {
        type: 'pie',
        radius: ['55%', '80%'],
        center: ['35%', '50%'],
        avoidLabelOverlap: true,
        label: { show: true, position: 'center', formatter: () => centre, color: STRONG_TEXT, fontSize: 16, fontWeight: 600 },
        labelLine: { show: false },
        itemStyle: { borderColor: PANEL, borderWidth: 2 },
        data: items.map((i) => ({ name: i.name, value: i.value, itemStyle: i.color ? { color: chartColor(i.color, UNMATCHED) } : undefined })),
      },
    ],
  };
}

/** Horizontal bars, one per named item, in the given order. */
export function rankingOption(items: NamedValue[], kind: ValueKind = 'duration'): ChartOption {
  return {
    ...baseOption(),
    grid: { left: 8, right: 56, top: 8, bottom: 8, containLabel: true },
    tooltip: {
      ...(baseOption().tooltip as object),
      trigger: 'axis',
      axisPointer: { type: 'shadow' },
      valueFormatter: (v: number) => formatValue(kind, v),
    },
    xAxis: valueAxis(
      kind,
      items.map((i) => i.value),
    ),
    yAxis: {
      type: 'category',
      inverse: true,
      data: items.map((i) => i.name),
      ...axisStyle({ splitLine: { show: false } }),
      axisLabel: { color: TEXT, width: 160, overflow: 'truncate' },
    },
    series: [
      {
        type: 'bar',
        data: items.map((i, n) => ({
          value: i.value,
          itemStyle: { color: chartColor(i.color, i.color ? UNMATCHED : PALETTE[n % PALETTE.length]), borderRadius: [0, 4, 4, 0] },
        })),
        barMaxWidth: 22,
        label: { show: true, position: 'right', color: MUTED, formatter: (p: { value: number }) => formatValue(kind, p.value) },
      },
    ],
  };
}

export interface TimelineBar {
  start: number;
  end: number;
  color: string;
  title: string;
}

/**
 * Bars on one time line: work stretches or single coloured records. The axis
 * shows Tokyo clock times whatever the browser's zone.
 */
export function timelineOption(bars: TimelineBar[], from: number, to: number): ChartOption {
  return {
    ...baseOption(),
    // room for half of the first and the last clock label
    grid: { left: 28, right: 28, top: 12, bottom: 56, containLabel: false },
    tooltip: {
      ...(baseOption().tooltip as object),
      trigger: 'item',
      formatter: (p: { value: [number, number, number] }) => {
        const b = bars[p.value[2]];
        const head = b.title ? `${escapeHtml(b.title)}<br/>` : '作業<br/>';
        return `${head}${formatClock(b.start, true)}〜${formatClock(b.end, true)}（${formatDuration((b.end - b.start) / 1000)}）`;
      },
    },
    dataZoom: [
      { type: 'inside', filterMode: 'weakFilter', minValueSpan: 10 * 60 * 1000 },
      {
        type: 'slider',
        height: 18,
        bottom: 8,
        filterMode: 'weakFilter',
        borderColor: 'transparent',
        backgroundColor: SLIDER_BACKGROUND,
        fillerColor: 'rgba(91,141,239,0.25)',
        labelFormatter: (v: number) => formatClock(v),
        textStyle: { color: MUTED },
      },
    ],
    xAxis: {
      type: 'value',
      min: from,
      max: to,
      interval: 3 * 3600 * 1000,
      ...axisStyle(),
      axisLabel: { color: MUTED, formatter: (v: number) => formatClock(v) },
    },
    yAxis: { type: 'category', data: [''], show: false },
    series: [
      {
        type: 'custom',
        encode: { x: [0, 1], y: 3 },
        data: bars.map((b, i) => [b.start, b.end, i, 0]),
        renderItem: (
          _params: unknown,
          api: {
            value: (i: number) => number;
            coord: (v: [number, number]) => number[];
            size: (v: [number, number]) => number[];
            style: (o: object) => object;
          },
        ) => {
          const s = api.coord([api.value(0), 0]);
          const e = api.coord([api.value(1), 0]);
          const h = api.size([0, 1])[1] * 0.7;
          const b = bars[api.value(2)];
          return {
            type: 'rect',
            shape: { x: s[0], y: s[1] - h / 2, width: Math.max(1, e[0] - s[0]), height: h, r: 2 },
            style: { fill: chartColor(b.color, UNMATCHED) },
          };
        },
      },
    ],
  };
}

export function escapeHtml(s: string): string {
  return s.replace(/[&<>"']/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' })[c]!);
}
