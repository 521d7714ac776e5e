import type { JSX } from 'preact';
import { useEffect, useMemo, useState } from 'preact/hooks';
import { api } from '../api';
import { Chart, loadCharts } from '../components/Chart';
import { calendarLayout, calendarOption } from '../components/calendarOption';
import { Card, Empty, ErrorBox, Loading } from '../components/states';
import { TableWrap } from '../components/TableWrap';
import { useApi } from '../components/useApi';
import { formatDuration } from '../lib/format';
import { type CalendarKind, type DayTotal, HEAT_COLORS, HEAT_NAMES, calendarMonths, dayLabel, monthDays, summarizeDays, weekRows } from '../lib/heatmap';
import { useColorScheme } from '../lib/scheme';
import { type CivilDate, formatDate, parseDate, periodLabel, periodParams } from '../lib/tokyo';
import { navigate, setPeriod } from '../store';
import type { Slot } from '../types';
import { Async, useRange } from './common';

/** The recorded seconds of every day of the month or year holding the date, one month total per request. */
function loadDays(kind: CalendarKind, date: CivilDate, policy: number): Promise<DayTotal[]> {
  return Promise.all(
    calendarMonths(kind, date).map((first) =>
      api
        .get<Slot[]>('/api/Activity/total_event_time_for_periodical/', {
          kind_of_period: 'month',
          kind_of_value: 'duration',
          ...periodParams('month', first),
          show_policy: policy,
        })
        .then((slots) => monthDays(first, slots)),
    ),
  ).then((months) => months.flat());
}

const NARROW = '(max-width: 760px)';

function useNarrow(): boolean {
  const [narrow, setNarrow] = useState(() => window.matchMedia(NARROW).matches);
  useEffect(() => {
    const q = window.matchMedia(NARROW);
    const onChange = () => setNarrow(q.matches);
    q.addEventListener('change', onChange);
    onChange();
    return () => q.removeEventListener('change', onChange);
  }, []);
  return narrow;
}

let parts: Promise<unknown> | null = null;

/** True once the heatmap's own parts of the charting library are registered. */
function useCalendarParts(): boolean | Error {
  const [ready, setReady] = useState<boolean | Error>(false);
  useEffect(() => {
    let live = true;
    // the shared library first: the parts register into it
    parts ??= loadCharts()
      .then(() => import('../components/echartsCalendar'))
      .catch((e) => {
        parts = null;
        throw e;
      });
    parts.then(
      () => live && setReady(true),
      (e) => live && setReady(e instanceof Error ? e : new Error(String(e))),
    );
    return () => {
      live = false;
    };
  }, []);
  return ready;
}

function openDay(e: JSX.TargetedMouseEvent<HTMLAnchorElement>, day: CivilDate) {
  if (e.button !== 0 || e.metaKey || e.ctrlKey || e.shiftKey || e.altKey) return;
  e.preventDefault();
  if (navigate('/dashboard')) setPeriod(day, 'day');
}

/** The shades and what they mean, drawn in the page's colours. */
function Legend({ colors }: { colors: string[] }) {
  return (
    <ul class="heat-legend" aria-label="色の意味">
      {HEAT_NAMES.map((name, i) => (
        <li key={name}>
          <span class="heat-swatch" style={{ background: colors[i] }} aria-hidden="true" />
          {name}
        </li>
      ))}
    </ul>
  );
}

/** The calendar's numbers, folded under it: every day of a month, the days with records of a year, each a way to its day. */
function DayTable({ kind, days, label }: { kind: CalendarKind; days: DayTotal[]; label: string }) {
  const rows = kind === 'month' ? days : days.filter((d) => d.seconds > 0);
  return (
    <details class="chart-data" data-testid="calendar-table">
      <summary>{label}を表で見る</summary>
      {kind === 'year' && <p class="muted small hint">記録のある日だけを並べています。</p>}
      <TableWrap>
        <table class="table compact">
          <thead>
            <tr>
              <th scope="col">日</th>
              <th scope="col" class="num">
                記録された時間
              </th>
            </tr>
          </thead>
          <tbody>
            {rows.map((d) => (
              <tr key={formatDate(d.date)}>
                <th scope="row">
                  <a href={`/dashboard?date=${formatDate(d.date)}`} onClick={(e) => openDay(e, d.date)}>
                    {kind === 'year' ? `${d.date.y}年` : ''}
                    {dayLabel(d.date)}
                  </a>
                </th>
                <td class="num">{d.seconds > 0 ? formatDuration(d.seconds) : '—'}</td>
              </tr>
            ))}
          </tbody>
        </table>
      </TableWrap>
    </details>
  );
}

/**
 * A month or a year as a calendar, each Tokyo day shaded by the time
 * recorded on it (the day totals of the month graph). A day opens its
 * overview, from the picture or from the table under it.
 */
export function CalendarHeatmapView({ kind }: { kind: CalendarKind }) {
  const r = useRange(kind);
  const days = useApi(`calendar|${kind}|${r.key}`, () => loadDays(kind, r.date, r.policy));
  const scheme = useColorScheme();
  const narrow = useNarrow();
  const ready = useCalendarParts();
  const colors = HEAT_COLORS[scheme];
  const heading = periodLabel(kind, r.date);
  const label = `${heading}の日ごとの記録された時間`;
  const range = kind === 'month' ? formatDate(r.date).slice(0, 7) : String(r.date.y);
  const drawn = useMemo(() => {
    if (!days.data || summarizeDays(days.data).worked === 0) return null;
    const weeks = weekRows(days.data);
    return { option: calendarOption(kind, range, days.data, colors, narrow, weeks), height: calendarLayout(kind, narrow, weeks).height };
  }, [days.data, colors, narrow, range]);
  return (
    <div class="grid">
      <Card title={label} class="span-12" id="card-calendar">
        <Async state={days}>
          {(list) =>
            !drawn ? (
              <Empty title={`${heading}の記録はありません`} />
            ) : ready === false ? (
              <Loading />
            ) : ready instanceof Error ? (
              <ErrorBox message="グラフを表示できません。ページを再読み込みしてください。" />
            ) : (
              <>
                <Stats days={list} />
                <Chart
                  option={drawn.option}
                  height={drawn.height}
                  label={label}
                  onClick={(p) => {
                    const day = parseDate((p.data as { value?: [string, number] } | undefined)?.value?.[0]);
                    if (day && navigate('/dashboard')) setPeriod(day, 'day');
                  }}
                />
                <Legend colors={colors} />
                <DayTable kind={kind} days={list} label={label} />
              </>
            )
          }
        </Async>
      </Card>
      <p class="muted small span-12 hint">
        色の濃さは、その日に記録された時間（月のグラフの日ごとの合計）です。日を選ぶとその日の概要を開きます。‹ › か ← → キーで前後の
        {kind === 'month' ? '月' : '年'}に移れます。
      </p>
    </div>
  );
}

function Stats({ days }: { days: DayTotal[] }) {
  const s = summarizeDays(days);
  return (
    <div class="stats" data-testid="calendar-stats">
      <div>
        <span class="muted">合計</span> <strong>{formatDuration(s.total)}</strong>
      </div>
      <div>
        <span class="muted">記録のある日</span> <strong>{s.worked}日</strong>
      </div>
      <div>
        <span class="muted">平均（記録のある日）</span> <strong>{formatDuration(s.average)}</strong>
      </div>
      {s.best && (
        <div>
          <span class="muted">最多</span> <strong>{dayLabel(s.best.date)}</strong>（{formatDuration(s.best.seconds)}）
        </div>
      )}
    </div>
  );
}
