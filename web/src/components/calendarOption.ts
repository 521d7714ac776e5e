// The chart option of the calendar heatmap: one cell per Tokyo day, shaded
// by the hours recorded on it, weeks from Monday.

import { formatDuration } from '../lib/format';
import { type CalendarKind, type DayTotal, HEAT_STEPS, dayLabel, heatLevel, heatmapData } from '../lib/heatmap';
import { textColorOn } from '../lib/color';
import { type ChartOption, MUTED, PANEL, TEXT, baseOption } from './theme';

const DAY_NAMES = ['日', '月', '火', '水', '木', '金', '土'];
const MONTH_NAMES = Array.from({ length: 12 }, (_, i) => `${i + 1}月`);

/** How the calendar lies: a wall calendar for a month, one row per weekday for a year, one row per week on a narrow screen. */
export function calendarLayout(kind: CalendarKind, narrow: boolean, weeks: number) {
  if (kind === 'month') {
    const cell = narrow ? 44 : 52;
    return { orient: 'vertical' as const, cellSize: ['auto', cell] as [string, number], height: weeks * cell + 48 };
  }
  if (narrow) return { orient: 'vertical' as const, cellSize: ['auto', 13] as [string, number], height: weeks * 13 + 56 };
  return { orient: 'horizontal' as const, cellSize: ['auto', 18] as [string, number], height: 7 * 18 + 64 };
}

/** The visual map's pieces: one per shade of heatLevel, in `colors`. */
export function heatPieces(colors: string[]) {
  return [
    { value: 0, color: colors[0] },
    { gt: 0, lt: HEAT_STEPS[0], color: colors[1] },
    ...HEAT_STEPS.slice(1).map((s, i) => ({ gte: HEAT_STEPS[i], lt: s, color: colors[i + 2] })),
    { gte: HEAT_STEPS[HEAT_STEPS.length - 1], color: colors[HEAT_STEPS.length + 1] },
  ];
}

/**
 * Shades by hours (see heatLevel) in `colors`, lightest first. `range` is
 * what the calendar spans: YYYY-MM or YYYY.
 */
export function calendarOption(kind: CalendarKind, range: string, days: DayTotal[], colors: string[], narrow: boolean, weeks: number): ChartOption {
  const layout = calendarLayout(kind, narrow, weeks);
  const vertical = layout.orient === 'vertical';
  return {
    ...baseOption(),
    tooltip: {
      ...(baseOption().tooltip as object),
      trigger: 'item',
      formatter: (p: { value: [string, number] }) => {
        const [y, m, d] = p.value[0].split('-').map(Number);
        return `${dayLabel({ y, m, d })}<br/>${p.value[1] > 0 ? formatDuration(p.value[1]) : '記録なし'}`;
      },
    },
    visualMap: {
      type: 'piecewise',
      show: false,
      seriesIndex: 0,
      dimension: 1,
      pieces: heatPieces(colors),
    },
    calendar: {
      range,
      orient: layout.orient,
      cellSize: layout.cellSize,
      left: vertical ? (kind === 'year' ? 44 : 8) : 36,
      right: 8,
      top: 28,
      bottom: 8,
      splitLine: { show: kind === 'year', lineStyle: { color: MUTED, width: 1 } },
      itemStyle: { color: colors[0], borderColor: PANEL, borderWidth: 2 },
      dayLabel: { firstDay: 1, nameMap: DAY_NAMES, color: MUTED, margin: 8 },
      monthLabel: { show: kind === 'year', nameMap: MONTH_NAMES, color: MUTED, margin: 6 },
      yearLabel: { show: false },
    },
    series: [
      {
        type: 'heatmap',
        coordinateSystem: 'calendar',
        data: heatmapData(days).map(([date, seconds]) => ({
          value: [date, seconds],
          // the day of the month, readable on its own shade
          label: { color: textColorOn(colors[heatLevel(seconds)]) },
        })),
        label: {
          show: kind === 'month',
          color: TEXT,
          formatter: (p: { value: [string, number] }) => String(Number(p.value[0].slice(8))),
        },
        emphasis: { itemStyle: { borderColor: TEXT, borderWidth: 2 } },
      },
    ],
  };
}
