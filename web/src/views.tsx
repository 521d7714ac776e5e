// The views, each loaded on first use: a page opened by its address loads
// the shell and the code of its own view only, and the charting library only
// when that view draws charts.

import type { ComponentType } from 'preact';
import { useEffect, useLayoutEffect, useState } from 'preact/hooks';
import { loadCharts } from './components/Chart';
import { ROUTES, type RoutePath } from './routes';

type Loader = () => Promise<ComponentType>;

// one view for each page route, and no other (the keys are checked)
const LOADERS: Record<RoutePath, Loader> = {
  '/dashboard': () => import('./views/Dashboard').then((m) => m.DashboardView),
  '/work_hours': () => import('./views/WorkHours').then((m) => m.WorkHoursView),
  '/date_graphs': () => import('./views/PeriodGraphs').then((m) => () => <m.PeriodGraphsView kind="day" />),
  '/week_graphs': () => import('./views/PeriodGraphs').then((m) => () => <m.PeriodGraphsView kind="week" />),
  '/month_graphs': () => import('./views/PeriodGraphs').then((m) => () => <m.PeriodGraphsView kind="month" />),
  '/year_graphs': () => import('./views/PeriodGraphs').then((m) => () => <m.PeriodGraphsView kind="year" />),
  '/month_calendar': () => import('./views/CalendarHeatmap').then((m) => () => <m.CalendarHeatmapView kind="month" />),
  '/year_calendar': () => import('./views/CalendarHeatmap').then((m) => () => <m.CalendarHeatmapView kind="year" />),
  '/all_graphs': () => import('./views/AllGraphs').then((m) => m.AllGraphsView),
  '/bar_graphs': () => import('./views/BarGraphs').then((m) => m.BarGraphsView),
  '/categorize': () => import('./views/Categorize').then((m) => m.CategorizeView),
  '/multi_categorize': () => import('./views/MultiCategorize').then((m) => m.MultiCategorizeView),
  '/setup': () => import('./views/Setup').then((m) => m.SetupView),
  '/editor': () => import('./views/Editor').then((m) => m.EditorView),
  '/audios': () => import('./views/Audios').then((m) => m.AudiosView),
  '/privacy': () => import('./views/Privacy').then((m) => m.PrivacyView),
  '/settings': () => import('./views/Settings').then((m) => m.SettingsView),
  '/about_this': () => import('./views/About').then((m) => m.AboutView),
};

// the views that draw charts
const DRAWING = new Set<string>(ROUTES.filter((r) => r.draws).map((r) => r.path));

interface Entry {
  promise: Promise<ComponentType>;
  view?: ComponentType;
  error?: unknown;
}

// one entry per route path, so a view keeps its identity across renders
const loaded = new Map<string, Entry>();

/**
 * Starts loading the view of `path` unless that has begun already. Answers
 * null for a path that has no view.
 */
export function loadView(path: string): Entry | null {
  const load = (LOADERS as Record<string, Loader | undefined>)[path];
  if (!load) return null;
  let e = loaded.get(path);
  if (!e) {
    const entry: Entry = {
      promise: load().then(
        (view) => (entry.view = view),
        (error) => {
          entry.error = error ?? new Error('load failed');
          throw error;
        },
      ),
    };
    // a failure is shown by the view's placeholder; nothing else waits for it
    entry.promise.catch(() => undefined);
    loaded.set(path, entry);
    e = entry;
  }
  return e;
}

/** The view of `path` once its code is there: null while loading, the error when loading failed. */
export function useView(path: string): { view: ComponentType | null; error: unknown; retry: () => void } {
  const [, rerender] = useState(0);
  const [attempt, setAttempt] = useState(0);
  const entry = loadView(path);
  const shown = entry?.view !== undefined;
  // in the commit that showed the view, right after its requests went out
  // (a view's own layout effects run before this one of its parent): the
  // library then loads while the server works, not after the first paint
  useLayoutEffect(() => {
    if (shown && DRAWING.has(path)) loadCharts().catch(() => undefined);
  }, [shown, path]);
  const settled = shown || entry?.error !== undefined;
  useEffect(() => {
    if (!entry || settled) return;
    let live = true;
    // also when the load ended between this render and now
    const again = () => live && rerender((n) => n + 1);
    entry.promise.then(again, again);
    return () => {
      live = false;
    };
  }, [entry, settled, attempt]);
  return {
    view: entry?.view ?? null,
    error: entry?.error,
    retry: () => {
      loaded.delete(path);
      setAttempt((n) => n + 1);
    },
  };
}
