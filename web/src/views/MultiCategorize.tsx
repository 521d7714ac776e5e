import { TableWrap } from '../components/TableWrap';
import { useMemo, useState } from 'preact/hooks';
import { api } from '../api';
import { Chart } from '../components/Chart';
import { stackedOption } from '../components/options';
import { Card, Empty, Swatch } from '../components/states';
import { useApi } from '../components/useApi';
import { formatDuration } from '../lib/format';
import { useAppState } from '../store';
import type { MultiCategoryGroup } from '../types';
import { Async, NeedPerspective, useRange } from './common';

const nameOf = (g: { categoryId: number | null; categoryName: string }) => (g.categoryId === null ? '未分類' : g.categoryName);

export function MultiCategorizeView() {
  const r = useRange();
  const s = useAppState();
  const { start, end } = r.range;
  const others = (s.perspectives ?? []).filter((p) => p.id !== r.pId);
  const [subChoice, setSub] = useState<number | null>(null);
  const subId = subChoice !== null && s.perspectives?.some((p) => p.id === subChoice) ? subChoice : (others[0]?.id ?? r.pId);
  const data = useApi(r.pId === null || subId === null ? null : `${r.key}|${r.pId}|${subId}`, () =>
    api.get<MultiCategoryGroup[]>('/api/Activity/sort_out_by_multi_categories/', {
      start,
      end,
      show_policy: r.policy,
      p_id: r.pId,
      sub_p_id: subId,
      summarize: 'true',
    }),
  );

  const table = useMemo(() => {
    const groups = data.data ?? [];
    const columns: { key: string; name: string; color: string }[] = [];
    const seen = new Set<string>();
    for (const g of groups)
      for (const c of g.categories) {
        const k = String(c.categoryId);
        if (!seen.has(k)) {
          seen.add(k);
          columns.push({ key: k, name: nameOf(c), color: c.backgroundColor });
        }
      }
    const rows = groups.map((g) => {
      const cells: Record<string, number> = {};
      for (const c of g.categories) cells[String(c.categoryId)] = c.activities[0]?.duration ?? 0;
      return { name: nameOf(g), color: g.backgroundColor, cells, total: Object.values(cells).reduce((a, b) => a + b, 0) };
    });
    return { columns, rows };
  }, [data.data]);

  const option = useMemo(
    () =>
      stackedOption(
        table.rows.map((x) => x.name),
        table.columns.map((c) => ({ name: c.name, color: c.color, values: table.rows.map((x) => x.cells[c.key] ?? 0) })),
        'duration',
        true,
      ),
    [table],
  );

  if (r.pId === null && r.perspectivesLoaded) return <NeedPerspective />;
  const subName = s.perspectives?.find((p) => p.id === subId)?.name ?? '';
  return (
    <div class="grid">
      <div class="span-12 toolbar">
        <span>
          <strong>{r.perspective?.name ?? '—'}</strong> × <strong>{subName || '—'}</strong>
        </span>
        <span class="spacer" />
        <label class="field-inline">
          <span>掛け合わせる観点</span>
          <select class="input" aria-label="掛け合わせる観点" value={subId ?? ''} onChange={(e) => setSub(Number((e.target as HTMLSelectElement).value))}>
            {(s.perspectives ?? []).map((p) => (
              <option key={p.id} value={p.id}>
                {p.name}
              </option>
            ))}
          </select>
        </label>
      </div>
      <Card title="グラフ" class="span-12" id="card-multi-chart">
        <Async state={data}>
          {() =>
            table.rows.length === 0 ? <Empty /> : <Chart option={option} height={Math.max(220, table.rows.length * 40 + 60)} label="クロス集計のグラフ" />
          }
        </Async>
      </Card>
      <Card title="表" class="span-12" id="card-multi-table">
        <Async state={data}>
          {() =>
            table.rows.length === 0 ? (
              <Empty />
            ) : (
              <TableWrap>
                <table class="table" data-testid="multi-table">
                  <thead>
                    <tr>
                      <th>{r.perspective?.name}</th>
                      {table.columns.map((c) => (
                        <th key={c.key} class="num">
                          <Swatch color={c.color} /> {c.name}
                        </th>
                      ))}
                      <th class="num">合計</th>
                    </tr>
                  </thead>
                  <tbody>
                    {table.rows.map((x, i) => (
                      <tr key={i}>
                        <td>
                          <Swatch color={x.color} /> {x.name}
                        </td>
                        {table.columns.map((c) => (
                          <td key={c.key} class="num nowrap">
                            {x.cells[c.key] ? formatDuration(x.cells[c.key]) : '—'}
                          </td>
                        ))}
                        <td class="num nowrap">
                          <strong>{formatDuration(x.total)}</strong>
                        </td>
                      </tr>
                    ))}
                  </tbody>
                </table>
              </TableWrap>
            )
          }
        </Async>
      </Card>
    </div>
  );
}
