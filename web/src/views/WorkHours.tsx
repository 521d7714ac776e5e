// The work-hours report of a week or a month: per day the first start, the
// last end, the working time, the pauses and the top categories of the
// perspective in the header; totals; a CSV download and a print layout (A4).

import { useState } from 'preact/hooks';
import { api, buildUrl } from '../api';
import { Card, Empty } from '../components/states';
import { useApi } from '../components/useApi';
import { formatDuration } from '../lib/format';
import { type PeriodKind, formatClock, formatDate, parseApiTime, periodBounds, periodLabel, shiftPeriod, todayInTokyo } from '../lib/tokyo';
import { type WorkHoursReport, hoursMinutes } from '../lib/workhours';
import { currentPerspective, setPeriod, useAppState } from '../store';
import { Async } from './common';

const PATH = '/api/ext/work_hours/';
type ReportKind = Extract<PeriodKind, 'week' | 'month'>;

function clockOrDash(text: string | null): string {
  return text ? formatClock(parseApiTime(text)) : '—';
}

function Categories({ list }: { list: WorkHoursReport['totals']['categories'] }) {
  if (list.length === 0) return <span class="muted">—</span>;
  return (
    <span class="wh-categories">
      {list.map((c) => (
        <span class="wh-category" key={c.name}>
          <span class="wh-swatch" style={{ background: c.color || 'transparent' }} aria-hidden="true" />
          {c.name} {hoursMinutes(c.seconds)}
        </span>
      ))}
    </span>
  );
}

function ReportTable({ report, withCategories }: { report: WorkHoursReport; withCategories: boolean }) {
  const t = report.totals;
  return (
    <div class="table-wrap">
      <table class="table wh-table" data-testid="work-hours-table">
        <thead>
          <tr>
            <th>日付</th>
            <th>始業</th>
            <th>終業</th>
            <th class="num">作業時間</th>
            <th class="num">休憩時間</th>
            <th class="num">休憩回数</th>
            {withCategories ? <th>主なカテゴリ</th> : null}
          </tr>
        </thead>
        <tbody>
          {report.days.map((d) => (
            <tr key={d.date} class={d.first_start ? '' : 'wh-off'} data-date={d.date}>
              <td class="nowrap">
                {d.date.slice(5).replace('-', '/')}（{d.weekday}）
              </td>
              <td>{clockOrDash(d.first_start)}</td>
              <td>{clockOrDash(d.last_end)}</td>
              <td class="num">{d.first_start ? hoursMinutes(d.working_seconds) : '—'}</td>
              <td class="num">{d.first_start ? hoursMinutes(d.pause_seconds) : '—'}</td>
              <td class="num">{d.first_start ? d.pauses : '—'}</td>
              {withCategories ? (
                <td>
                  <Categories list={d.categories} />
                </td>
              ) : null}
            </tr>
          ))}
        </tbody>
        <tfoot>
          <tr data-testid="work-hours-totals">
            <td>合計（{t.days_worked}日）</td>
            <td />
            <td />
            <td class="num">{hoursMinutes(t.working_seconds)}</td>
            <td class="num">{hoursMinutes(t.pause_seconds)}</td>
            <td class="num">{t.pauses}</td>
            {withCategories ? (
              <td>
                <Categories list={t.categories} />
              </td>
            ) : null}
          </tr>
        </tfoot>
      </table>
    </div>
  );
}

export function WorkHoursView() {
  const s = useAppState();
  const [kind, setKind] = useState<ReportKind>('month');
  const { first, last } = periodBounds(kind, s.date);
  const perspective = currentPerspective(s);
  const params = {
    start: formatDate(first),
    end: formatDate(last),
    p_id: perspective?.id ?? null,
    show_policy: s.policy,
  };
  const key = JSON.stringify(params);
  const state = useApi<WorkHoursReport>(key, () => api.get<WorkHoursReport>(PATH, params));
  const csvUrl = buildUrl(PATH, { ...params, format: 'csv' });
  const today = todayInTokyo();

  return (
    <div class="work-hours">
      <div class="toolbar wh-toolbar no-print">
        <div class="segmented" role="group" aria-label="期間の種類">
          {(['week', 'month'] as ReportKind[]).map((k) => (
            <button type="button" key={k} class={k === kind ? 'on' : ''} aria-pressed={k === kind} onClick={() => setKind(k)}>
              {k === 'week' ? '週' : '月'}
            </button>
          ))}
        </div>
        <button type="button" class="btn icon" aria-label="前の期間" title="前の期間" onClick={() => setPeriod(shiftPeriod(kind, s.date, -1))}>
          ‹
        </button>
        <span class="period-label" data-testid="work-hours-period">
          {periodLabel(kind, s.date)}
        </span>
        <button type="button" class="btn icon" aria-label="次の期間" title="次の期間" onClick={() => setPeriod(shiftPeriod(kind, s.date, 1))}>
          ›
        </button>
        <button type="button" class="btn" onClick={() => setPeriod(today)}>
          今日
        </button>
        <span class="spacer" />
        <a class="btn" href={csvUrl} download data-testid="work-hours-csv">
          CSV をダウンロード
        </a>
        <button type="button" class="btn" onClick={() => window.print()}>
          印刷
        </button>
      </div>
      <Card title={`勤務時間 ${periodLabel(kind, s.date)}`} class="wh-card">
        <p class="small muted wh-note">
          作業時間は 3 分を超える空きで区切った作業のまとまりの合計です。一時停止中と無操作の時間は休憩に数えます。
          {perspective ? `カテゴリは観点「${perspective.name}」によります。` : ''}
        </p>
        <Async state={state}>
          {(report) =>
            report.totals.days_worked === 0 ? (
              <Empty title="この期間の記録はありません" />
            ) : (
              <>
                <p class="wh-summary" data-testid="work-hours-summary">
                  作業時間の合計 <strong>{formatDuration(report.totals.working_seconds)}</strong>（{report.totals.days_worked}日）
                </p>
                <ReportTable report={report} withCategories={perspective !== null} />
              </>
            )
          }
        </Async>
      </Card>
    </div>
  );
}
