import type { JSX } from 'preact';
import { useEffect, useLayoutEffect } from 'preact/hooks';
import { ROUTES, type RouteInfo, routeFor } from './routes';
import { navigate, savePolicy, setPerspective, setPeriod, useAppState } from './store';
import { type PeriodKind, PERIOD_NAMES_JA, formatDate, parseDate, periodLabel, sameDate, shiftPeriod, todayInTokyo } from './lib/tokyo';
import { ErrorBox, Loading } from './components/states';
import { POLICY_NAMES } from './lib/policy';
import { setDrawnTarget, viewShown } from './lib/drawn';
import { useView } from './views';
import { RecordingControl } from './components/RecordingControl';

function Logo() {
  return (
    <svg viewBox="0 0 32 32" width="28" height="28" aria-hidden="true">
      <rect width="32" height="32" rx="8" fill="#5b8def" />
      <path d="M7 9l5.5 14h2L20 9h-3l-3.5 9.6L10 9z" fill="#fff" />
      <rect x="21" y="15" width="3" height="8" rx="1" fill="#36c2a4" />
      <rect x="25" y="11" width="3" height="12" rx="1" fill="#f2b84b" />
    </svg>
  );
}

function Sidebar({ path }: { path: string }) {
  const groups: Record<string, RouteInfo[]> = {};
  for (const r of ROUTES) (groups[r.group] ??= []).push(r);
  const active = routeFor(path)?.path;
  const onClick = (e: JSX.TargetedMouseEvent<HTMLAnchorElement>, to: string) => {
    if (e.button !== 0 || e.metaKey || e.ctrlKey || e.shiftKey || e.altKey) return;
    e.preventDefault();
    navigate(to);
  };
  return (
    <nav class="sidebar" aria-label="ページ">
      <a class="brand" href="/dashboard" onClick={(e) => onClick(e, '/dashboard')}>
        <Logo />
        <span>Ve-Karo</span>
      </a>
      {Object.entries(groups).map(([group, routes]) => (
        <div class="nav-group" key={group}>
          <div class="nav-group-title">{group}</div>
          {routes.map((r) => (
            <a
              key={r.path}
              href={r.path}
              class={`nav-link ${active === r.path ? 'active' : ''}`}
              aria-current={active === r.path ? 'page' : undefined}
              onClick={(e) => onClick(e, r.path)}
            >
              {r.title}
            </a>
          ))}
        </div>
      ))}
    </nav>
  );
}

function PeriodControls({ kind, showSpan }: { kind: PeriodKind; showSpan: boolean }) {
  const s = useAppState();
  const today = todayInTokyo();
  return (
    <div class="period">
      <button
        type="button"
        class="btn icon"
        title={`前の${PERIOD_NAMES_JA[kind]}`}
        aria-label={`前の${PERIOD_NAMES_JA[kind]}`}
        onClick={() => setPeriod(shiftPeriod(kind, s.date, -1))}
      >
        ‹
      </button>
      <div class="period-label" data-testid="period-label">
        {periodLabel(kind, s.date)}
      </div>
      <button
        type="button"
        class="btn icon"
        title={`次の${PERIOD_NAMES_JA[kind]}`}
        aria-label={`次の${PERIOD_NAMES_JA[kind]}`}
        onClick={() => setPeriod(shiftPeriod(kind, s.date, 1))}
      >
        ›
      </button>
      <button type="button" class="btn" disabled={sameDate(s.date, today)} onClick={() => setPeriod(today)}>
        今日
      </button>
      <input
        type="date"
        class="input"
        aria-label="日付"
        value={formatDate(s.date)}
        onChange={(e) => {
          const d = parseDate((e.target as HTMLInputElement).value);
          if (d) setPeriod(d);
        }}
      />
      {showSpan && (
        <div class="segmented" role="group" aria-label="範囲">
          {(['day', 'week', 'month', 'year'] as PeriodKind[]).map((k) => (
            <button type="button" key={k} class={k === s.span ? 'on' : ''} aria-pressed={k === s.span} onClick={() => setPeriod(s.date, k)}>
              {PERIOD_NAMES_JA[k]}
            </button>
          ))}
        </div>
      )}
    </div>
  );
}

function Header({ route }: { route: RouteInfo }) {
  const s = useAppState();
  const kind = route.period === 'span' ? s.span : route.period;
  return (
    <header class="topbar">
      <h1 class="page-title">{route.title}</h1>
      {kind && <PeriodControls kind={kind} showSpan={route.period === 'span'} />}
      <div class="topbar-right">
        <RecordingControl />
        {route.perspective && (
          <label class="field-inline">
            <span>観点</span>
            {s.perspectivesError ? (
              <select class="input" disabled title={s.perspectivesError}>
                <option>読み込めません</option>
              </select>
            ) : (
              <select
                class="input"
                aria-label="観点"
                value={s.perspectiveId ?? ''}
                onChange={(e) => {
                  const v = (e.target as HTMLSelectElement).value;
                  setPerspective(v === '' ? null : Number(v));
                }}
              >
                {s.perspectives === null && <option value="">…</option>}
                {s.perspectives?.length === 0 && <option value="">（観点がありません）</option>}
                {s.perspectives?.map((p) => (
                  <option key={p.id} value={p.id}>
                    {p.name}
                  </option>
                ))}
              </select>
            )}
          </label>
        )}
        {route.policy && (
          <label class="field-inline">
            <span>音声</span>
            <select
              class="input"
              aria-label="音声の扱い"
              value={s.policy}
              title={s.settingsError ?? '音声の記録をウィンドウの記録とどう重ねるか'}
              onChange={(e) => savePolicy(Number((e.target as HTMLSelectElement).value))}
            >
              {POLICY_NAMES.map((n, i) => (
                <option key={i} value={i}>
                  {n}
                </option>
              ))}
            </select>
          </label>
        )}
      </div>
    </header>
  );
}

function NotFound() {
  return (
    <div class="state state-empty">
      <strong>ページが見つかりません</strong>
      <span>左のメニューから表示したいページを選んでください。</span>
    </div>
  );
}

function View({ route }: { route: RouteInfo }) {
  const { view: Loaded, error, retry } = useView(route.path);
  if (error !== undefined) {
    // most often a newer build replaced the files this page was loaded with
    return <ErrorBox message="画面を読み込めませんでした。ページを再読み込みしてください。" onRetry={retry} />;
  }
  return Loaded ? <Loaded /> : <Loading />;
}

setDrawnTarget(() => document.querySelector<HTMLElement>('main.content'));

export function App() {
  const s = useAppState();
  const route = routeFor(s.path);
  useEffect(() => {
    document.title = route ? `${route.title} | Ve-Karo` : 'Ve-Karo';
  }, [route]);
  // a view with nothing to load is drawn as soon as it is shown
  useLayoutEffect(() => viewShown(), [s.path]);
  return (
    <div class="layout">
      <Sidebar path={s.path} />
      <div class="main">
        {route ? <Header route={route} /> : null}
        <main class="content" data-view={route?.path ?? 'none'}>
          {!route ? <NotFound /> : s.settingsLoaded && s.perspectives !== null ? <View route={route} key={route.path} /> : <Loading />}
        </main>
      </div>
    </div>
  );
}
