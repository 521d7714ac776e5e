import { useMemo, useState } from 'preact/hooks';
import { Chart } from '../components/Chart';
import { PALETTE } from '../components/theme';
import { type ValueKind, VALUE_NAMES, formatValue, slotBarOption } from '../components/options';
import { Card, Empty } from '../components/states';
import { useApi } from '../components/useApi';
import { type PeriodKind, periodLabel, slotLabel } from '../lib/tokyo';
import { Async, ChangeLine, ValueSwitch, usePreviousRange, useRange } from './common';
import { PERIOD_SLOT_NAMES, PREVIOUS_SERIES, periodTotals, slotsTotal } from './PeriodGraphs';

const KINDS: PeriodKind[] = ['day', 'week', 'month', 'year'];

function PeriodCard({ kind, value, index }: { kind: PeriodKind; value: ValueKind; index: number }) {
  const r = useRange(kind);
  const totals = useApi(`${r.key}|${value}`, () => periodTotals(kind, r.date, value, r.policy));
  const before = usePreviousRange(kind, r.bounds, r.policy);
  const previous = useApi(`${before.key}|${value}`, () => periodTotals(kind, before.date, value, r.policy));
  // the period before the one now shown: none while it is still loading
  const previousData = previous.loading ? null : previous.data;
  const heading = periodLabel(kind, r.date);
  const option = useMemo(
    () =>
      totals.data && totals.data.some((x) => x.value !== 0)
        ? slotBarOption(
            totals.data.map((x) => slotLabel(kind, x.index)),
            totals.data.map((x) => x.value),
            value,
            PALETTE[index],
            previousData ? { name: PREVIOUS_SERIES[kind], values: previousData.map((x) => x.value) } : undefined,
          )
        : null,
    [totals.data, previousData],
  );
  return (
    <Card title={heading} class="span-6" id={`card-${kind}`}>
      <Async state={totals}>
        {(slots) =>
          !option ? (
            <Empty title="記録はありません">この期間には記録がありません。</Empty>
          ) : (
            <>
              <div class="stats">
                <div>
                  <span class="muted">合計</span> <strong>{formatValue(value, slotsTotal(slots))}</strong>{' '}
                  <ChangeLine
                    kind={kind}
                    bounds={r.bounds}
                    current={slotsTotal(slots)}
                    previous={previousData && slotsTotal(previousData)}
                    format={(v) => formatValue(value, v)}
                  />
                </div>
              </div>
              <Chart
                option={option}
                height={220}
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
  );
}

export function AllGraphsView() {
  const [value, setValue] = useState<ValueKind>('duration');
  return (
    <div class="grid">
      <div class="span-12 toolbar">
        <span class="muted">選んだ日を含む日・週・月・年の{VALUE_NAMES[value]}</span>
        <ValueSwitch value={value} onChange={setValue} />
      </div>
      {KINDS.map((k, i) => (
        <PeriodCard key={k} kind={k} value={value} index={i} />
      ))}
    </div>
  );
}
