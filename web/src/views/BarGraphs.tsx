import { TableWrap } from '../components/TableWrap';
import { useMemo, useState } from 'preact/hooks';
import { api } from '../api';
import { Chart } from '../components/Chart';
import { rankingOption } from '../components/options';
import { Pager } from '../components/Pager';
import { Card, Empty, Swatch } from '../components/states';
import { useApi } from '../components/useApi';
import { formatClockDuration, formatDuration, formatNumber, formatPercent } from '../lib/format';
import { usePaging } from '../lib/usePaging';
import type { CategoryGroup } from '../types';
import { Async, ChangeLine, NeedPerspective, dateTimeOf, usePreviousRange, useRange, appName } from './common';
import { compareTotals, formatDelta } from '../lib/compare';

const PAGE_SIZE = 50;

interface Row {
  id: number | null;
  name: string;
  color: string;
  seconds: number;
  strokes: number;
}

export function BarGraphsView() {
  const r = useRange();
  const { start, end } = r.range;
  const [chosen, setChosen] = useState<Row | null>(null);
  const groups = useApi(r.pId === null ? null : `${r.key}|${r.pId}`, () =>
    api.get<CategoryGroup[]>('/api/Activity/sort_out_by_categories/', { start, end, show_policy: r.policy, p_id: r.pId, summarize: 'true' }),
  );
  const rows = useMemo<Row[]>(
    () =>
      (groups.data ?? [])
        .map((g) => ({
          id: g.categoryId,
          name: g.categoryId === null ? '未分類' : g.categoryName,
          color: g.backgroundColor,
          seconds: g.activities[0]?.duration ?? 0,
          strokes: g.activities[0]?.strokes ?? 0,
        }))
        .sort((a, b) => b.seconds - a.seconds),
    [groups.data],
  );
  const total = rows.reduce((t, x) => t + x.seconds, 0);
  // the same categories in the period before
  const before = usePreviousRange(r.kind, r.bounds, r.policy, r.weekStart);
  const previous = useApi(r.pId === null ? null : `${before.key}|${r.pId}`, () =>
    api.get<CategoryGroup[]>('/api/Activity/sort_out_by_categories/', { ...before.range, show_policy: r.policy, p_id: r.pId, summarize: 'true' }),
  );
  // the period before the one now shown: none while it is still loading
  const previousData = previous.loading ? null : previous.data;
  const previousOf = useMemo(() => {
    if (!previousData) return null;
    return new Map(previousData.map((g) => [g.categoryId, g.activities[0]?.duration ?? 0]));
  }, [previousData]);
  const previousTotal = previousOf ? [...previousOf.values()].reduce((t, v) => t + v, 0) : null;
  const option = useMemo(() => rankingOption(rows.map((x) => ({ name: x.name, value: x.seconds, color: x.color }))), [rows]);

  if (r.pId === null && r.perspectivesLoaded) return <NeedPerspective />;
  return (
    <div class="grid">
      <Card title="カテゴリごとの時間" class="span-7" id="card-bars" extra={<span class="muted small">棒か内訳のカテゴリを選ぶと記録を表示します</span>}>
        <Async state={groups}>
          {() =>
            rows.length === 0 ? (
              <Empty />
            ) : (
              <Chart
                option={option}
                height={Math.max(200, rows.length * 34 + 30)}
                label="カテゴリごとの時間"
                onClick={(p) => setChosen(rows[p.dataIndex] ?? null)}
              />
            )
          }
        </Async>
      </Card>
      <Card
        title="内訳"
        class="span-5"
        id="card-bar-table"
        extra={
          <ChangeLine
            kind={r.kind}
            bounds={r.bounds}
            weekStart={r.weekStart}
            current={total}
            previous={groups.data ? previousTotal : null}
            format={formatDuration}
            testid="bar-change"
          />
        }
      >
        <Async state={groups}>
          {() =>
            rows.length === 0 ? (
              <Empty />
            ) : (
              <TableWrap>
                <table class="table" data-testid="category-table">
                  <thead>
                    <tr>
                      <th>カテゴリ</th>
                      <th class="num">時間</th>
                      <th class="num">割合</th>
                      <th class="num">打鍵</th>
                      {previousOf && <th class="num">前の期間との差</th>}
                    </tr>
                  </thead>
                  <tbody>
                    {rows.map((x) => (
                      <tr key={String(x.id)} class={`clickable ${chosen && chosen.id === x.id ? 'selected' : ''}`} onClick={() => setChosen(x)}>
                        <td class="nowrap">
                          <button
                            type="button"
                            class="linklike"
                            aria-pressed={!!chosen && chosen.id === x.id}
                            onClick={(e) => {
                              e.stopPropagation();
                              setChosen(x);
                            }}
                          >
                            <Swatch color={x.color} /> {x.name}
                          </button>
                        </td>
                        <td class="num nowrap">{formatDuration(x.seconds)}</td>
                        <td class="num">{formatPercent(x.seconds, total)}</td>
                        <td class="num">{formatNumber(x.strokes)}</td>
                        {previousOf && <td class="num nowrap">{formatDelta(compareTotals(x.seconds, previousOf.get(x.id) ?? 0), formatDuration)}</td>}
                      </tr>
                    ))}
                  </tbody>
                  <tfoot>
                    <tr>
                      <td>合計</td>
                      <td class="num nowrap">{formatDuration(total)}</td>
                      <td />
                      <td />
                      {previousOf && <td class="num nowrap">{formatDelta(compareTotals(total, previousTotal ?? 0), formatDuration)}</td>}
                    </tr>
                  </tfoot>
                </table>
              </TableWrap>
            )
          }
        </Async>
      </Card>
      {chosen && <Drill row={chosen} onClose={() => setChosen(null)} />}
    </div>
  );
}

function Drill({ row, onClose }: { row: Row; onClose: () => void }) {
  const r = useRange();
  const { start, end } = r.range;
  const records = useApi(`${r.key}|${r.pId}|${row.id}`, () =>
    // records that match nothing have no category id to ask for: their group is taken from the full answer
    api
      .get<CategoryGroup[]>('/api/Activity/sort_out_by_categories/', { start, end, show_policy: r.policy, p_id: r.pId, c_id: row.id ?? undefined })
      .then((gs) => gs.find((g) => g.categoryId === row.id)?.activities ?? []),
  );
  const [page, setPage] = usePaging(`${r.key}|${row.id}`);
  return (
    <Card
      title={`「${row.name}」の記録`}
      class="span-12"
      id="card-drill"
      extra={
        <button type="button" class="btn small" onClick={onClose}>
          閉じる
        </button>
      }
    >
      <Async state={records}>
        {(list) =>
          list.length === 0 ? (
            <Empty title="記録はありません">このカテゴリに入る記録はこの期間にありません。</Empty>
          ) : (
            <>
              <TableWrap>
                <table class="table">
                  <thead>
                    <tr>
                      <th>開始</th>
                      <th class="num">時間</th>
                      <th>アプリ</th>
                      <th>ウィンドウ</th>
                    </tr>
                  </thead>
                  <tbody>
                    {list.slice((page - 1) * PAGE_SIZE, page * PAGE_SIZE).map((a, i) => (
                      <tr key={i}>
                        <td class="nowrap">{dateTimeOf(a.start_time)}</td>
                        <td class="num nowrap">{formatClockDuration(a.duration)}</td>
                        <td class="ellipsis app-col">{appName(a.app)}</td>
                        <td class="ellipsis" title={a.title ?? ''}>
                          {a.title}
                        </td>
                      </tr>
                    ))}
                  </tbody>
                </table>
              </TableWrap>
              <Pager page={page} pages={Math.ceil(list.length / PAGE_SIZE)} count={list.length} onPage={setPage} />
            </>
          )
        }
      </Async>
    </Card>
  );
}
