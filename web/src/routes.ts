// The page routes and what the header shows on each: the one list of the
// dashboard's pages. The build writes their paths to templates/pages.json,
// from which the server serves the page at each; views.tsx must have a view
// for each (its map is typed by these paths).

import type { PeriodKind } from './lib/tokyo';

export interface RouteInfo {
  path: string;
  title: string;
  group: string;
  /** Fixed period of the view; 'span' lets the user choose it; null shows no period. */
  period: PeriodKind | 'span' | null;
  perspective: boolean;
  policy: boolean;
  /** Whether the view draws charts (the charting library is asked for with it). */
  draws: boolean;
}

export const ROUTES = [
  { path: '/dashboard', title: 'ダッシュボード', group: '概要', period: 'day', perspective: true, policy: true, draws: true },
  { path: '/work_hours', title: '勤務時間', group: '概要', period: null, perspective: true, policy: true, draws: false },
  { path: '/date_graphs', title: '日のグラフ', group: 'グラフ', period: 'day', perspective: true, policy: true, draws: true },
  { path: '/week_graphs', title: '週のグラフ', group: 'グラフ', period: 'week', perspective: true, policy: true, draws: true },
  { path: '/month_graphs', title: '月のグラフ', group: 'グラフ', period: 'month', perspective: true, policy: true, draws: true },
  { path: '/year_graphs', title: '年のグラフ', group: 'グラフ', period: 'year', perspective: true, policy: true, draws: true },
  { path: '/month_calendar', title: '月のカレンダー', group: 'グラフ', period: 'month', perspective: false, policy: true, draws: true },
  { path: '/year_calendar', title: '年のカレンダー', group: 'グラフ', period: 'year', perspective: false, policy: true, draws: true },
  { path: '/all_graphs', title: '日・週・月・年', group: 'グラフ', period: 'day', perspective: false, policy: true, draws: true },
  { path: '/bar_graphs', title: 'カテゴリ別の時間', group: 'グラフ', period: 'span', perspective: true, policy: true, draws: true },
  { path: '/categorize', title: '分類する', group: '分類', period: 'span', perspective: true, policy: true, draws: false },
  { path: '/multi_categorize', title: 'クロス集計', group: '分類', period: 'span', perspective: true, policy: true, draws: true },
  { path: '/setup', title: 'はじめての分類', group: '分類', period: null, perspective: false, policy: false, draws: false },
  { path: '/editor', title: '観点とカテゴリ', group: '分類', period: null, perspective: false, policy: false, draws: false },
  { path: '/audios', title: '音声の記録', group: 'データ', period: 'span', perspective: false, policy: false, draws: false },
  { path: '/privacy', title: 'プライバシー', group: 'データ', period: null, perspective: false, policy: false, draws: false },
  { path: '/settings', title: '設定', group: 'データ', period: null, perspective: false, policy: false, draws: false },
  { path: '/about_this', title: 'このアプリについて', group: 'データ', period: null, perspective: false, policy: false, draws: false },
] as const satisfies readonly RouteInfo[];

/** The path of a page route. */
export type RoutePath = (typeof ROUTES)[number]['path'];

export function routeFor(path: string): RouteInfo | null {
  if (path === '/' || path === '') return ROUTES[0];
  return (ROUTES as readonly RouteInfo[]).find((r) => r.path === path) ?? null;
}
