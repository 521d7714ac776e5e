import { TableWrap } from '../components/TableWrap';
import { useMemo, useState } from 'preact/hooks';
import { api } from '../api';
import { Chart } from '../components/Chart';
import { PALETTE } from '../components/theme';
import { donutOption, rankingOption, slotBarOption, timelineOption } from '../components/options';
import { Pager } from '../components/Pager';
import { Card, Empty, ErrorBox, Loading } from '../components/states';
import { useApi } from '../components/useApi';
import { formatClockDuration, formatDuration, formatNumber, formatPercent } from '../lib/format';
import { formatClock, parseApiTime, periodInstants } from '../lib/tokyo';
import { summarizeWork } from '../lib/worktime';
import { DAILY_GOAL_SECONDS, goalStatus } from '../lib/goals';
import type { ActivityRecord, CategorizedRecord, CategoryGroup, HourBucket, Page, WorkingBar } from '../types';
import { Async, CategoryChip, ChangeLine, NeedPerspective, clockOf, label, usePreviousRange, useRange, appName } from './common';
import type { ComponentChildren } from 'preact';

const PAGE_SIZE = 20;

function Kpi({ title, value, sub, change, testid }: { title: string; value: string; sub?: string; change?: ComponentChildren; testid?: string }) {
  return (
    <div class="kpi" data-testid={testid}>
      <div class="kpi-title">{title}</div>
      <div class="kpi-value">{value}</div>
      {change && <div class="kpi-change">{change}</div>}
      {sub && <div class="kpi-sub">{sub}</div>}
    </div>
  );
}

/** The day's work against the eight-hour goal, with a warning once it runs over. */
function GoalBar({ seconds }: { seconds: number }) {
  const g = goalStatus(seconds);
  return (
    <div class={`goal span-12 ${g.overtime > 0 ? 'goal-over' : ''}`} data-testid="day-goal">
      <div class="goal-text">
        {g.overtime > 0 ? (
          <span role="status">
            目標の{formatDuration(DAILY_GOAL_SECONDS)}を{formatDuration(g.overtime)}超えています（残業）
          </span>
        ) : g.remaining === 0 ? (
          <span>目標の{formatDuration(DAILY_GOAL_SECONDS)}に達しました</span>
        ) : (
          <span>
            目標の{formatDuration(DAILY_GOAL_SECONDS)}まであと{formatDuration(g.remaining)}
          </span>
        )}
      </div>
      <div
        class="meter goal-meter"
        role="meter"
        aria-label="目標に対する作業時間"
        aria-valuemin={0}
        aria-valuemax={100}
        aria-valuenow={Math.round(g.share * 100)}
      >
        <span style={{ width: `${g.share * 100}%` }} />
      </div>
    </div>
  );
}

const workOf = (bars: WorkingBar[]) => summarizeWork(bars.map((b) => ({ start: parseApiTime(b.start_time), end: parseApiTime(b.end_time) })));
const recordedOf = (hours: HourBucket[]) => hours.reduce((t, h) => t + Math.max(0, h.duration), 0);

export function DashboardView() {
  const r = useRange('day');
  const { start, end } = r.range;
  const pId = r.pId;
  const working = useApi(`${r.key}|${pId}`, () =>
    api.get<WorkingBar[]>('/api/Activity/working_time_chart/', { start, end, show_policy: r.policy, p_id: pId ?? undefined }),
  );
  const hours = useApi(`${r.key}`, () => api.get<HourBucket[]>('/api/Activity/total_event_time_by_hour/', { start, end }));
  // the day before, for the change of the totals: stretches only, no categories needed
  const before = usePreviousRange('day', r.bounds, r.policy);
  const workingBefore = useApi(`${before.key}|stretches`, () =>
    api.get<WorkingBar[]>('/api/Activity/working_time_chart/', { ...before.range, show_policy: r.policy }),
  );
  const hoursBefore = useApi(before.key, () => api.get<HourBucket[]>('/api/Activity/total_event_time_by_hour/', { ...before.range }));
  const categories = useApi(pId === null ? null : `${r.key}|${pId}`, () =>
    api.get<CategoryGroup[]>('/api/Activity/sort_out_by_categories/', { start, end, show_policy: r.policy, p_id: pId, summarize: 'true' }),
  );
  // merged by title the records are grouped by application first, so the
  // application totals follow from the same answer without a second request
  const titles = useApi(r.key, () =>
    api.get<ActivityRecord[]>('/api/Activity/merged_event/', { start, end, show_policy: r.policy, merged_item: 'title', sorted_by: 'duration' }),
  );

  const appsTop = useMemo(() => {
    const byApp = new Map<string, number>();
    for (const t of titles.data ?? []) byApp.set(t.app ?? '', (byApp.get(t.app ?? '') ?? 0) + t.duration);
    return [...byApp]
      .map(([app, duration]) => ({ name: appName(app), value: duration }))
      .filter((a) => a.value > 0)
      .sort((a, b) => b.value - a.value)
      .slice(0, 10);
  }, [titles.data]);
  // options are rebuilt only when their data changes, so a chart redraws once per answer
  const appsOption = useMemo(() => (appsTop.length ? rankingOption(appsTop) : null), [appsTop]);
  const hoursOption = useMemo(
    () =>
      hours.data && hours.data.some((h) => h.duration !== 0)
        ? slotBarOption(
            hours.data.map((h) => `${parseInt(h.hour, 10)}時`),
            hours.data.map((h) => h.duration),
            'duration',
          )
        : null,
    [hours.data],
  );
  const categoriesOption = useMemo(() => {
    const items = (categories.data ?? [])
      .map((g) => ({ name: g.categoryId === null ? '未分類' : g.categoryName, value: g.activities[0]?.duration ?? 0, color: g.backgroundColor }))
      .filter((i) => i.value > 0)
      .sort((a, b) => b.value - a.value);
    const total = items.reduce((t, i) => t + i.value, 0);
    return items.length ? { option: donutOption(items, formatDuration(total)), items, total } : null;
  }, [categories.data]);

  const bars = useMemo(
    () =>
      (working.data ?? []).map((b) => ({
        start: parseApiTime(b.start_time),
        end: parseApiTime(b.end_time),
        color: b.color || PALETTE[0],
        title: b.title,
      })),
    [working.data],
  );
  const work = useMemo(() => summarizeWork(bars), [bars]);
  const recorded = hours.data ? recordedOf(hours.data) : null;
  const workBefore = useMemo(() => (workingBefore.data ? workOf(workingBefore.data).workSeconds : null), [workingBefore.data]);
  const recordedBefore = hoursBefore.data ? recordedOf(hoursBefore.data) : null;
  const day = periodInstants('day', r.date);

  const timeline = useMemo(() => {
    if (!bars.length) return null;
    const hour = 3600 * 1000;
    const from = Math.max(day.start, Math.floor((work.first ?? day.start) / hour) * hour - hour);
    const to = Math.min(day.end, Math.ceil((work.last ?? day.end) / hour) * hour + hour);
    return timelineOption(bars, from, to);
  }, [bars, work, day.start, day.end]);

  return (
    <div class="grid">
      <div class="kpis span-12">
        <Kpi
          testid="kpi-work"
          title="作業時間"
          value={working.data ? formatDuration(work.workSeconds) : '—'}
          change={
            working.data && (
              <ChangeLine kind="day" bounds={r.bounds} current={work.workSeconds} previous={workBefore} format={formatDuration} testid="work-change" />
            )
          }
          sub={working.error ? '作業時間を取得できません' : `${work.stretches.length}回の作業。3分を超える中断を除いた、最初から最後までの作業の長さ`}
        />
        <Kpi
          title="休憩"
          value={working.data ? formatDuration(work.pauseSeconds) : '—'}
          sub={working.data ? `${work.pauses.length}回（3分を超える中断）` : undefined}
        />
        <Kpi title="始業〜終業" value={work.first !== null ? `${formatClock(work.first)}〜${formatClock(work.last!)}` : '—'} />
        <Kpi
          title="記録された時間"
          value={recorded !== null ? formatDuration(recorded) : '—'}
          change={recorded !== null && <ChangeLine kind="day" bounds={r.bounds} current={recorded} previous={recordedBefore} format={formatDuration} />}
          sub="ウィンドウの記録の合計。操作のない時間と音声は含みません"
        />
      </div>
      {working.data && <GoalBar seconds={work.workSeconds} />}

      <Card
        title="作業のタイムライン"
        class="span-12"
        id="card-timeline"
        extra={<span class="muted small">{r.perspective ? `色: ${r.perspective.name}` : '3分を超える中断で区切った作業'}</span>}
      >
        <Async state={working}>
          {() =>
            timeline ? (
              <Chart
                option={timeline}
                height={150}
                label="作業のタイムライン"
                table={{
                  columns: ['作業', '時間'],
                  rows: work.stretches.map((x) => [`${formatClock(x.start)}〜${formatClock(x.end)}`, formatDuration((x.end - x.start) / 1000)]),
                }}
              />
            ) : (
              <Empty />
            )
          }
        </Async>
      </Card>

      <Card title="時間帯ごとの作業時間" class="span-7" id="card-hours">
        <Async state={hours}>
          {(data) =>
            hoursOption ? (
              <Chart
                option={hoursOption}
                height={260}
                label="時間帯ごとの作業時間"
                table={{ columns: ['時間帯', '時間'], rows: data.map((h) => [`${parseInt(h.hour, 10)}時`, formatDuration(h.duration)]) }}
              />
            ) : (
              <Empty />
            )
          }
        </Async>
      </Card>

      <Card title="カテゴリごとの時間" class="span-5" id="card-categories">
        {pId === null && r.perspectivesLoaded ? (
          <NeedPerspective />
        ) : (
          <Async state={categories}>
            {() =>
              categoriesOption ? (
                <Chart
                  option={categoriesOption.option}
                  height={260}
                  label="カテゴリごとの時間"
                  table={{
                    columns: ['カテゴリ', '時間', '割合'],
                    rows: categoriesOption.items.map((i) => [i.name, formatDuration(i.value), formatPercent(i.value, categoriesOption.total)]),
                  }}
                />
              ) : (
                <Empty />
              )
            }
          </Async>
        )}
      </Card>

      <Card title="よく使ったアプリ" class="span-6" id="card-apps">
        <Async state={titles}>
          {() =>
            appsOption ? (
              <Chart
                option={appsOption}
                height={Math.max(160, appsTop.length * 30 + 20)}
                label="よく使ったアプリ"
                table={{ columns: ['アプリ', '時間'], rows: appsTop.map((a) => [a.name, formatDuration(a.value)]) }}
              />
            ) : (
              <Empty />
            )
          }
        </Async>
      </Card>

      <Card title="よく見たウィンドウ" class="span-6" id="card-titles">
        <Async state={titles}>
          {(data) => {
            const top = data.filter((a) => a.duration > 0).slice(0, 10);
            const max = top[0]?.duration ?? 1;
            return top.length ? (
              <TableWrap>
                <table class="table compact">
                  <tbody>
                    {top.map((t, i) => (
                      <tr key={i}>
                        <td class="ellipsis" title={label(t.app, t.title)}>
                          <div class="ellipsis">{t.title || '（無題）'}</div>
                          <div class="muted small ellipsis">{appName(t.app)}</div>
                          <div class="meter">
                            <span style={{ width: `${(t.duration / max) * 100}%` }} />
                          </div>
                        </td>
                        <td class="num nowrap">{formatDuration(t.duration)}</td>
                      </tr>
                    ))}
                  </tbody>
                </table>
              </TableWrap>
            ) : (
              <Empty />
            );
          }}
        </Async>
      </Card>

      <DayEvents />
    </div>
  );
}

/** The day's records, page by page: categorised when a perspective is chosen, plain otherwise. */
function DayEvents() {
  const r = useRange('day');
  const pId = r.pId;
  const base = `${r.key}|${pId}`;
  // a new day or perspective starts on its first page
  const [paging, setPaging] = useState({ base, page: 1 });
  const page = paging.base === base ? paging.page : 1;
  const setPage = (p: number) => setPaging({ base, page: p });
  const key = `${base}|${page}`;
  const { start, end } = r.range;
  const events = useApi(r.perspectivesLoaded ? key : null, () =>
    pId !== null
      ? api.get<Page<CategorizedRecord>>('/api/Activity/categorized_event/', {
          start,
          end,
          show_policy: r.policy,
          p_id: pId,
          pagination: 'true',
          page,
          page_size: PAGE_SIZE,
        })
      : api.get<Page<ActivityRecord>>('/api/Activity/paginated_event/', { start, end, page, page_size: PAGE_SIZE }),
  );
  return (
    <Card title="この日の記録" class="span-12" id="card-events">
      {!r.perspectivesLoaded ? (
        <Loading />
      ) : events.error ? (
        <ErrorBox message={events.error} onRetry={events.reload} />
      ) : events.loading || !events.data ? (
        <Loading />
      ) : events.data.count === 0 ? (
        <Empty />
      ) : (
        <>
          <TableWrap>
            <table class="table" data-testid="events-table">
              <thead>
                <tr>
                  <th>開始</th>
                  <th class="num">時間</th>
                  <th>アプリ</th>
                  <th>ウィンドウ</th>
                  {pId !== null && <th>カテゴリ</th>}
                  <th class="num">打鍵</th>
                  <th class="num">スクロール</th>
                </tr>
              </thead>
              <tbody>
                {events.data.results.map((e: ActivityRecord | CategorizedRecord, i) => (
                  <tr key={i}>
                    <td class="nowrap">{clockOf(e.start_time)}</td>
                    <td class="num nowrap">{formatClockDuration(e.duration)}</td>
                    <td class="ellipsis app-col">{appName(e.app)}</td>
                    <td class="ellipsis" title={e.title ?? ''}>
                      {e.title}
                    </td>
                    {pId !== null && <td>{'color_info' in e ? <CategoryChip info={e.color_info} /> : null}</td>}
                    <td class="num">{formatNumber(e.strokes)}</td>
                    <td class="num">{formatNumber(e.scrolls)}</td>
                  </tr>
                ))}
              </tbody>
            </table>
          </TableWrap>
          <Pager page={events.data.current} pages={events.data.final} count={events.data.count} onPage={setPage} />
        </>
      )}
    </Card>
  );
}
