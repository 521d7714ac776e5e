import { useMemo } from 'preact/hooks';
import { api } from '../api';
import { Card, Empty, Swatch } from '../components/states';
import { TableWrap } from '../components/TableWrap';
import { useApi } from '../components/useApi';
import { formatDuration, formatPercent } from '../lib/format';
import type { RangeParams } from '../lib/tokyo';
import type { ActivityRecord } from '../types';
import { Async, appName } from './common';

const TOP = 10;

export interface Ranked {
  name: string;
  sub?: string;
  seconds: number;
  color?: string | null;
}

/** The largest `n` items by time, largest first (items without time left out). */
export function topByTime<T>(items: T[], seconds: (x: T) => number, n = TOP): T[] {
  return items
    .filter((x) => seconds(x) > 0)
    .sort((a, b) => seconds(b) - seconds(a))
    .slice(0, n);
}

/** Applications by their time, from records merged by title (each title's time counts for its application). */
export function appsByTime(titles: ActivityRecord[], n = TOP): Ranked[] {
  const byApp = new Map<string, number>();
  for (const t of titles) byApp.set(t.app ?? '', (byApp.get(t.app ?? '') ?? 0) + t.duration);
  return topByTime(
    [...byApp].map(([app, seconds]) => ({ name: appName(app), seconds })),
    (x) => x.seconds,
    n,
  );
}

/** A ranking as a table: name, a bar of its share of the largest, time and share of the whole. */
export function RankTable({ items, whole, testid }: { items: Ranked[]; whole: number; testid?: string }) {
  if (!items.length) return <Empty />;
  const max = items[0].seconds;
  return (
    <TableWrap>
      <table class="table compact" data-testid={testid}>
        <tbody>
          {items.map((t, i) => (
            <tr key={i}>
              <td class="ellipsis" title={t.sub ? `${t.sub} — ${t.name}` : t.name}>
                <div class="ellipsis">
                  {t.color !== undefined && <Swatch color={t.color} />}
                  {t.name}
                </div>
                {t.sub && <div class="muted small ellipsis">{t.sub}</div>}
                <div class="meter" aria-hidden="true">
                  <span style={{ width: `${(t.seconds / max) * 100}%` }} />
                </div>
              </td>
              <td class="num nowrap">{formatDuration(t.seconds)}</td>
              <td class="num nowrap muted">{formatPercent(t.seconds, whole)}</td>
            </tr>
          ))}
        </tbody>
      </table>
    </TableWrap>
  );
}

/**
 * What the period was spent on: its top applications and windows (and the
 * categories, when the caller has them) by time.
 */
export function TopLists({
  range,
  policy,
  loadKey,
  categories,
  heading,
}: {
  range: RangeParams;
  policy: number;
  loadKey: string;
  categories?: Ranked[] | null;
  heading: string;
}) {
  const titles = useApi(loadKey, () =>
    api.get<ActivityRecord[]>('/api/Activity/merged_event/', { ...range, show_policy: policy, merged_item: 'title', sorted_by: 'duration' }),
  );
  const ranked = useMemo(() => {
    const data = titles.data ?? [];
    const whole = data.reduce((t, x) => t + Math.max(0, x.duration), 0);
    const windows = topByTime(data, (x) => x.duration).map((t) => ({ name: t.title || '（無題）', sub: appName(t.app), seconds: t.duration }));
    return { whole, apps: appsByTime(data), windows };
  }, [titles.data]);
  const categoriesWhole = (categories ?? []).reduce((t, x) => t + x.seconds, 0);
  return (
    <>
      <Card title={`${heading}によく使ったアプリ`} class={categories ? 'span-4' : 'span-6'} id="card-top-apps">
        <Async state={titles}>{() => <RankTable items={ranked.apps} whole={ranked.whole} testid="top-apps" />}</Async>
      </Card>
      <Card title={`${heading}によく見たウィンドウ`} class={categories ? 'span-4' : 'span-6'} id="card-top-windows">
        <Async state={titles}>{() => <RankTable items={ranked.windows} whole={ranked.whole} testid="top-windows" />}</Async>
      </Card>
      {categories && (
        <Card title={`${heading}のカテゴリ`} class="span-4" id="card-top-categories">
          <RankTable items={topByTime(categories, (x) => x.seconds)} whole={categoriesWhole} testid="top-categories" />
        </Card>
      )}
    </>
  );
}
