import { useMemo } from 'preact/hooks';
import { api } from '../api';
import { Card, Empty } from '../components/states';
import { TableWrap } from '../components/TableWrap';
import { useApi } from '../components/useApi';
import { formatDuration } from '../lib/format';
import { matchDays } from '../lib/search';
import { type Bounds, daysIn, formatDate, rangeLabel } from '../lib/tokyo';
import { navigate, setPeriod } from '../store';
import type { ActivityRecord } from '../types';
import { Async } from './common';

/** The longest span whose single records are read for the days of a search (a month's worth). */
export const MATCH_DAYS_LIMIT = 31;

/**
 * The days of the span on which a search's records lie, each leading to
 * that day's dashboard. Reads the span's single window records, so it is
 * offered for spans of up to a month.
 */
export function MatchDays({ word, bounds, range, loadKey }: { word: string; bounds: Bounds; range: { start: string; end: string }; loadKey: string }) {
  const fits = daysIn(bounds) <= MATCH_DAYS_LIMIT;
  const records = useApi(fits ? loadKey : null, () => api.get<ActivityRecord[]>('/api/Activity/time_period/', { ...range }));
  const days = useMemo(() => (records.data ? matchDays(records.data, word) : []), [records.data, word]);
  return (
    <Card title={`「${word}」が現れた日`} class="span-12" id="card-match-days" extra={<span class="muted small">{rangeLabel(bounds.first, bounds.last)}</span>}>
      {!fits ? (
        <Empty title="期間が長すぎます">日ごとの結果は{MATCH_DAYS_LIMIT}日までの期間で表示します。上の「期間」で短くしてください。</Empty>
      ) : (
        <Async state={records}>
          {() =>
            days.length === 0 ? (
              <Empty title="一致する記録はありません">別の語を試すか、期間を広げてください。</Empty>
            ) : (
              <TableWrap>
                <table class="table compact" data-testid="match-days">
                  <thead>
                    <tr>
                      <th>日</th>
                      <th class="num">時間</th>
                      <th class="num">記録</th>
                      <th />
                    </tr>
                  </thead>
                  <tbody>
                    {days.map((d) => (
                      <tr key={formatDate(d.day)}>
                        <td class="nowrap">{rangeLabel(d.day, d.day)}</td>
                        <td class="num nowrap">{formatDuration(d.seconds)}</td>
                        <td class="num">{d.records}件</td>
                        <td>
                          <button
                            type="button"
                            class="btn small"
                            onClick={() => {
                              if (navigate('/dashboard')) setPeriod(d.day, 'day');
                            }}
                          >
                            この日を見る
                          </button>
                        </td>
                      </tr>
                    ))}
                  </tbody>
                </table>
              </TableWrap>
            )
          }
        </Async>
      )}
    </Card>
  );
}
