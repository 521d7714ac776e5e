// The GET requests a view makes as soon as it is shown, given what the page
// knows at its start: the period in the address, the audio policy and the
// perspective. The views ask for exactly these (the browser tests hold them
// to it), so that they can be sent before the views' code is there.

import { type Params, buildUrl } from '../api';
import {
  type CivilDate,
  type PeriodKind,
  type RangeParams,
  type SpanKind,
  type WeekStart,
  dayRangeParams,
  periodParams,
  shiftSpan,
  spanBounds,
} from '../lib/tokyo';

export interface PlanInput {
  date: CivilDate;
  span: SpanKind;
  until: CivilDate;
  /** The first day of the week the user chose, for views that take a span. */
  weekStart: WeekStart;
  policy: number;
  /** The perspective in use, or null when there is none. */
  pId: number | null;
}

type Call = [path: string, params?: Params];

/** The range of a span and of the one before it, as the views' useRange and usePreviousRange give them. */
function ranges(kind: SpanKind, i: PlanInput, weekStart: WeekStart) {
  const bounds = spanBounds(kind, i.date, i.until, weekStart);
  const before = shiftSpan(kind, bounds, -1, weekStart);
  return { range: dayRangeParams(bounds.first, bounds.last), before: dayRangeParams(before.first, before.last), beforeDate: before.first };
}

const titles = (range: RangeParams, policy: number): Call => [
  '/api/Activity/merged_event/',
  { ...range, show_policy: policy, merged_item: 'title', sorted_by: 'duration' },
];

function dashboard(i: PlanInput): Call[] {
  const { range, before } = ranges('day', i, 0);
  const { start, end } = range;
  const calls: Call[] = [
    ['/api/Activity/working_time_chart/', { start, end, show_policy: i.policy, p_id: i.pId ?? undefined }],
    ['/api/Activity/total_event_time_by_hour/', { start, end }],
    ['/api/Activity/working_time_chart/', { ...before, show_policy: i.policy }],
    ['/api/Activity/total_event_time_by_hour/', { ...before }],
    titles(range, i.policy),
  ];
  if (i.pId !== null) {
    calls.push(['/api/Activity/sort_out_by_categories/', { start, end, show_policy: i.policy, p_id: i.pId, summarize: 'true' }]);
    calls.push(['/api/Activity/categorized_event/', { start, end, show_policy: i.policy, p_id: i.pId, pagination: 'true', page: 1, page_size: 20 }]);
  } else {
    calls.push(['/api/Activity/paginated_event/', { start, end, page: 1, page_size: 20 }]);
  }
  return calls;
}

const periodTotals = (kind: PeriodKind, date: CivilDate, policy: number): Call => {
  const { start, end } = periodParams(kind, date);
  return ['/api/Activity/total_event_time_for_periodical/', { kind_of_period: kind, kind_of_value: 'duration', start, end, show_policy: policy }];
};

function periodGraphs(kind: PeriodKind, i: PlanInput): Call[] {
  const { range, beforeDate } = ranges(kind, i, 0);
  const calls: Call[] = [periodTotals(kind, i.date, i.policy), periodTotals(kind, beforeDate, i.policy)];
  if (i.pId !== null) {
    const { start, end } = range;
    calls.push(['/api/Activity/periodical_categories/', { p_id: i.pId, kind_of_period: kind, kind_of_value: 'duration', start, end, show_policy: i.policy }]);
  }
  calls.push(titles(range, i.policy));
  return calls;
}

function barGraphs(i: PlanInput): Call[] {
  if (i.pId === null) return [];
  const { range, before } = ranges(i.span, i, i.weekStart);
  const { start, end } = range;
  return [
    ['/api/Activity/sort_out_by_categories/', { start, end, show_policy: i.policy, p_id: i.pId, summarize: 'true' }],
    ['/api/Activity/sort_out_by_categories/', { ...before, show_policy: i.policy, p_id: i.pId, summarize: 'true' }],
  ];
}

const PLANS: Record<string, (i: PlanInput) => Call[]> = {
  '/dashboard': dashboard,
  '/date_graphs': (i) => periodGraphs('day', i),
  '/week_graphs': (i) => periodGraphs('week', i),
  '/month_graphs': (i) => periodGraphs('month', i),
  '/year_graphs': (i) => periodGraphs('year', i),
  '/bar_graphs': barGraphs,
};

/** The addresses the view of `route` asks for first; none for a view without a plan. */
export function firstRequests(route: string, i: PlanInput): string[] {
  return (PLANS[route]?.(i) ?? []).map(([path, params]) => buildUrl(path, params));
}
