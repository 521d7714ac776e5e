import { useMemo, useState } from 'preact/hooks';
import { api } from '../api';
import { Chart } from '../components/Chart';
import { PALETTE } from '../components/theme';
import { type ValueKind, VALUE_NAMES, formatValue, slotBarOption, stackedOption } from '../components/options';
import { Card, Empty } from '../components/states';
import { useApi } from '../components/useApi';
import { type Bounds, type CivilDate, type PeriodKind, periodParams, periodLabel, slotLabel, shiftPeriod } from '../lib/tokyo';
import type { PeriodicalCategory, Slot } from '../types';
import { TopLists } from './TopLists';
import { DAILY_GOAL_SECONDS } from '../lib/goals';
import { Async, ChangeLine, NeedPerspective, ValueSwitch, usePreviousRange, useRange } from './common';

const PERIOD_HEADINGS: Record<PeriodKind, string> = { day: 'この日', week: 'この週', month: 'この月', year: 'この年' };

/** What one slot of each period is called. */
export const PERIOD_SLOT_NAMES: Record<PeriodKind, string> = { day: '時間帯', week: '曜日', month: '日', year: '月' };

export function periodTotals(kind: PeriodKind, date: CivilDate, value: ValueKind, policy: number) {
  const { start, end } = periodParams(kind, date);
  return api.get<Slot[]>('/api/Activity/total_event_time_for_periodical/', { kind_of_period: kind, kind_of_value: value, start, end, show_policy: policy });
}

export const slotsTotal = (slots: Slot[]) => slots.reduce((t, s) => t + s.value, 0);

/** The name of the bars of the period before in a chart's legend and tooltip. */
export const PREVIOUS_SERIES: Record<PeriodKind, string> = { day: '前日', week: '前週', month: '前月', year: '前年' };

function Totals({ slots, previous, kind, bounds, value }: { slots: Slot[]; previous: Slot[] | null; kind: PeriodKind; bounds: Bounds; value: ValueKind }) {
  const total = slotsTotal(slots);
  const best = slots.reduce<Slot | null>((b, s) => (!b || s.value > b.value ? s : b), null);
  const used = slots.filter((s) => s.value > 0).length;
  return (
    <div class="stats">
      <div>
        <span class="muted">合計</span> <strong>{formatValue(value, total)}</strong>{' '}
        <ChangeLine
          kind={kind}
          bounds={bounds}
          current={total}
          previous={previous && slotsTotal(previous)}
          format={(v) => formatValue(value, v)}
          testid="period-change"
        />
      </div>
      {best && best.value > 0 && (
        <div>
          <span class="muted">最多</span> <strong>{slotLabel(kind, best.index)}</strong>（{formatValue(value, best.value)}）
        </div>
      )}
      {value === 'duration' && (kind === 'week' || kind === 'month') && (
        <div data-testid="overtime-days">
          <span class="muted">8時間を超えた日</span>{' '}
          <strong class={slots.some((x) => x.value > DAILY_GOAL_SECONDS) ? 'warn-text' : undefined}>
            {slots.filter((x) => x.value > DAILY_GOAL_SECONDS).length}日
          </strong>
        </div>
      )}
      {used > 0 && value === 'duration' && kind !== 'day' && (
        <div>
          <span class="muted">平均（記録のある{kind === 'year' ? '月' : '日'}）</span> <strong>{formatValue(value, total / used)}</strong>
        </div>
      )}
    </div>
  );
}

export function PeriodGraphsView({ kind }: { kind: PeriodKind }) {
  const r = useRange(kind);
  const [value, setValue] = useState<ValueKind>('duration');
  const totals = useApi(`${r.key}|${value}`, () => periodTotals(kind, r.date, value, r.policy));
  const before = usePreviousRange(kind, r.bounds, r.policy);
  const previous = useApi(`${before.key}|${value}`, () => periodTotals(kind, before.date, value, r.policy));
  // the period before the one now shown: none while it is still loading
  const previousData = previous.loading ? null : previous.data;
  const { start, end } = r.range;
  const byCategory = useApi(r.pId === null ? null : `${r.key}|${value}|${r.pId}`, () =>
    api.get<PeriodicalCategory[]>('/api/Activity/periodical_categories/', {
      p_id: r.pId,
      kind_of_period: kind,
      kind_of_value: value,
      start,
      end,
      show_policy: r.policy,
    }),
  );
  const heading = periodLabel(kind, r.date);
  const totalsOption = useMemo(
    () =>
      totals.data && totals.data.some((x) => x.value !== 0)
        ? slotBarOption(
            totals.data.map((x) => slotLabel(kind, x.index)),
            totals.data.map((x) => x.value),
            value,
            PALETTE[0],
            previousData ? { name: PREVIOUS_SERIES[kind], values: previousData.map((x) => x.value) } : undefined,
            // each bar of the week and month graphs is one day: the eight-hour day stands across them
            value === 'duration' && (kind === 'week' || kind === 'month') ? { value: DAILY_GOAL_SECONDS, label: '目標8時間' } : undefined,
          )
        : null,
    [totals.data, previousData],
  );
  const stackOption = useMemo(() => {
    const real = (byCategory.data ?? []).filter((g) => g.name !== null);
    if (!real.length || real.every((g) => g.data_array.every((x) => x.value === 0))) return null;
    const labels = real[0].data_array.map((x) => slotLabel(kind, x.index));
    const series = real.map((g, i) => ({
      name: g.name === 'undefined' ? '未分類' : g.name!,
      color: g.backgroundColor ?? PALETTE[i % PALETTE.length],
      values: g.data_array.map((x) => x.value),
    }));
    return {
      option: stackedOption(labels, series, value),
      table: {
        columns: [PERIOD_SLOT_NAMES[kind], ...series.map((x) => x.name)],
        rows: labels.map((l, i) => [l, ...series.map((x) => formatValue(value, x.values[i] ?? 0))]),
      },
    };
  }, [byCategory.data]);
  return (
    <div class="grid">
      <Card title={`${heading}の${VALUE_NAMES[value]}`} class="span-12" id="card-period" extra={<ValueSwitch value={value} onChange={setValue} />}>
        <Async state={totals}>
          {(slots) =>
            !totalsOption ? (
              <Empty />
            ) : (
              <>
                <Totals slots={slots} previous={previousData} kind={kind} bounds={r.bounds} value={value} />
                <Chart
                  option={totalsOption}
                  height={300}
                  label={`${heading}の${VALUE_NAMES[value]}`}
                  table={{
                    columns: [PERIOD_SLOT_NAMES[kind], VALUE_NAMES[value], ...(previousData ? [PREVIOUS_SERIES[kind]] : [])],
                    rows: slots.map((x, i) => [
                      slotLabel(kind, x.index),
                      formatValue(value, x.value),
                      ...(previousData ? [formatValue(value, previousData[i]?.value ?? 0)] : []),
                    ]),
                  }}
                />
              </>
            )
          }
        </Async>
      </Card>
      <Card
        title={`カテゴリ別の${VALUE_NAMES[value]}`}
        class="span-12"
        id="card-period-categories"
        extra={r.perspective ? <span class="muted small">観点: {r.perspective.name}</span> : undefined}
      >
        {r.pId === null && r.perspectivesLoaded ? (
          <NeedPerspective />
        ) : (
          <Async state={byCategory}>
            {() =>
              stackOption ? <Chart option={stackOption.option} height={340} label={`カテゴリ別の${VALUE_NAMES[value]}`} table={stackOption.table} /> : <Empty />
            }
          </Async>
        )}
      </Card>
      <TopLists
        range={r.range}
        policy={r.policy}
        loadKey={`top|${r.key}`}
        heading={PERIOD_HEADINGS[kind]}
        categories={
          value === 'duration' && byCategory.data
            ? byCategory.data
                .filter((g) => g.name !== null)
                .map((g) => ({
                  name: g.name === 'undefined' ? '未分類' : g.name!,
                  color: g.backgroundColor,
                  seconds: g.data_array.reduce((t, x) => t + x.value, 0),
                }))
            : null
        }
      />
      <p class="muted small span-12 hint">
        ‹ › か ← → キーで前後の{kind === 'day' ? '日' : kind === 'week' ? '週' : kind === 'month' ? '月' : '年'}に移れます。
        {kind === 'week' ? '週は日曜日から始まります。' : ''}
        {kind !== 'year' && <> 前の期間: {periodLabel(kind, shiftPeriod(kind, r.date, -1))}</>}
      </p>
    </div>
  );
}
