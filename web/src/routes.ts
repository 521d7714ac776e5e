// The page routes and what the header shows on each.

import type { PeriodKind } from './lib/tokyo';

export interface RouteInfo {
  path: string;
  title: string;
  group: string;
  /** Fixed period of the view; 'span' lets the user choose it; null shows no period. */
  period: PeriodKind | 'span' | null;
  perspective: boolean;
  policy: boolean;
}

export const ROUTES: RouteInfo[] = [
  { path: '/dashboard', title: 'ダッシュボード', group: '概要', period: 'day', perspective: true, policy: true },
  { path: '/work_hours', title: '勤務時間', group: '概要', period: null, perspective: true, policy: true },
  { path: '/date_graphs', title: '日のグラフ', group: 'グラフ', period: 'day', perspective: true, policy: true },
  { path: '/week_graphs', title: '週のグラフ', group: 'グラフ', period: 'week', perspective: true, policy: true },
  { path: '/month_graphs', title: '月のグラフ', group: 'グラフ', period: 'month', perspective: true, policy: true },
  { path: '/year_graphs', title: '年のグラフ', group: 'グラフ', period: 'year', perspective: true, policy: true },
  { path: '/month_calendar', title: '月のカレンダー', group: 'グラフ', period: 'month', perspective: false, policy: true },
  { path: '/year_calendar', title: '年のカレンダー', group: 'グラフ', period: 'year', perspective: false, policy: true },
  { path: '/all_graphs', title: '日・週・月・年', group: 'グラフ', period: 'day', perspective: false, policy: true },
  { path: '/bar_graphs', title: 'カテゴリ別の時間', group: 'グラフ', period: 'span', perspective: true, policy: true },
  { path: '/categorize', title: '分類する', group: '分類', period: 'span', perspective: true, policy: true },
  { path: '/multi_categorize', title: 'クロス集計', group: '分類', period: 'span', perspective: true, policy: true },
  { path: '/setup', title: 'はじめての分類', group: '分類', period: null, perspective: false, policy: false },
  { path: '/editor', title: '観点とカテゴリ', group: '分類', period: null, perspective: false, policy: false },
  { path: '/audios', title: '音声の記録', group: 'データ', period: 'span', perspective: false, policy: false },
  { path: '/privacy', title: 'プライバシー', group: 'データ', period: null, perspective: false, policy: false },
  { path: '/settings', title: '設定', group: 'データ', period: null, perspective: false, policy: false },
  { path: '/about_this', title: 'このアプリについて', group: 'データ', period: null, perspective: false, policy: false },
];

export function routeFor(path: string): RouteInfo | null {
  if (path === '/' || path === '') return ROUTES[0];
  return ROUTES.find((r) => r.path === path) ?? null;
}
