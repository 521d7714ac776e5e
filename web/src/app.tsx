import type { JSX } from 'preact';
import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';
import { ROUTES, type RouteInfo, routeFor } from './routes';
import { getState, navigate, savePolicy, setPerspective, setPeriod, setRange, setWeekStart, useAppState } from './store';
import {
  type CivilDate,
  type SpanKind,
  type WeekStart,
  PERIOD_NAMES_JA,
  compareDates,
  formatDate,
  parseDate,
  sameDate,
  shiftPeriod,
  shiftSpan,
  spanBounds,
  spanLabel,
  todayInTokyo,
} from './lib/tokyo';
import { ErrorBox, Loading } from './components/states';
import { ConnectionBanner, useConnection } from './components/ConnectionBanner';
import { periodKeyStep } from './lib/keys';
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

/**
 * The page menu: a column beside the content on wide windows, a drawer
 * opened from the header's menu button on narrow ones.
 */
function Sidebar({ path, open, onClose }: { path: string; open: boolean; onClose: () => void }) {
  const groups: Record<string, RouteInfo[]> = {};
  for (const r of ROUTES) (groups[r.group] ??= []).push(r);
  const active = routeFor(path)?.path;
  const nav = useRef<HTMLElement>(null);
  const onClick = (e: JSX.TargetedMouseEvent<HTMLAnchorElement>, to: string) => {
    if (e.button !== 0 || e.metaKey || e.ctrlKey || e.shiftKey || e.altKey) return;
    e.preventDefault();
    if (navigate(to)) onClose();
  };
  useEffect(() => {
    if (!open) return;
    // into the drawer, on the page shown
    nav.current?.querySelector<HTMLElement>('[aria-current=page], a')?.focus();
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape') onClose();
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  }, [open]);
  return (
    <nav class={`sidebar ${open ? 'open' : ''}`} id="sidebar" aria-label="ページ" ref={nav}>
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

const SPAN_NAMES: Record<SpanKind, string> = { ...PERIOD_NAMES_JA, range: '期間' };

/**
 * Moves the span in view by `n` steps: whole periods from the date in view,
 * or a chosen range by its own length. Fixed views count weeks from Sunday.
 */
function stepSpan(kind: SpanKind, n: number, weekStart: WeekStart) {
  const s = getState();
  if (kind !== 'range') {
    setPeriod(shiftPeriod(kind, s.date, n));
    return;
  }
  const b = shiftSpan('range', spanBounds('range', s.date, s.until), n, weekStart);
  setRange(b.first, b.last);
}

function DateInput({ label, value, onDate }: { label: string; value: CivilDate; onDate: (d: CivilDate) => void }) {
  return (
    <input
      type="date"
      class="input"
      aria-label={label}
      value={formatDate(value)}
      onChange={(e) => {
        const d = parseDate((e.target as HTMLInputElement).value);
        if (d) onDate(d);
      }}
    />
  );
}

function PeriodControls({ kind, showSpan }: { kind: SpanKind; showSpan: boolean }) {
  const s = useAppState();
  const today = todayInTokyo();
  const weekStart: WeekStart = showSpan ? s.weekStart : 0;
  const b = spanBounds(kind, s.date, s.until, weekStart);
  const name = SPAN_NAMES[kind];
  return (
    <div class="period">
      <button type="button" class="btn icon" title={`前の${name}`} aria-label={`前の${name}`} onClick={() => stepSpan(kind, -1, weekStart)}>
        ‹
      </button>
      <div class="period-label" data-testid="period-label">
        {spanLabel(kind, b, weekStart)}
      </div>
      <button type="button" class="btn icon" title={`次の${name}`} aria-label={`次の${name}`} onClick={() => stepSpan(kind, 1, weekStart)}>
        ›
      </button>
      {kind !== 'range' && (
        <button type="button" class="btn" disabled={sameDate(s.date, today)} onClick={() => setPeriod(today)}>
          今日
        </button>
      )}
      {kind === 'range' ? (
        <span class="range-inputs">
          <DateInput label="開始日" value={b.first} onDate={(d) => setRange(d, compareDates(d, b.last) > 0 ? d : b.last)} />
          <span aria-hidden="true">〜</span>
          <DateInput label="終了日" value={b.last} onDate={(d) => setRange(compareDates(d, b.first) < 0 ? d : b.first, d)} />
        </span>
      ) : (
        <DateInput label="日付" value={s.date} onDate={(d) => setPeriod(d)} />
      )}
      {showSpan && (
        <div class="segmented" role="group" aria-label="範囲">
          {(['day', 'week', 'month', 'year', 'range'] as SpanKind[]).map((k) => (
            <button
              type="button"
              key={k}
              class={k === s.span ? 'on' : ''}
              aria-pressed={k === s.span}
              onClick={() => (k === 'range' ? setRange(b.first, b.last) : setPeriod(kind === 'range' ? b.first : s.date, k))}
            >
              {SPAN_NAMES[k]}
            </button>
          ))}
        </div>
      )}
      {showSpan && kind === 'week' && (
        <select
          class="input"
          aria-label="週の始まり"
          value={String(s.weekStart)}
          onChange={(e) => setWeekStart((e.target as HTMLSelectElement).value === '1' ? 1 : 0)}
        >
          <option value="0">日曜始まり</option>
          <option value="1">月曜始まり</option>
        </select>
      )}
    </div>
  );
}

function MenuButton({ open, onToggle }: { open: boolean; onToggle: () => void }) {
  return (
    <button type="button" class="btn icon menu-button" aria-label="メニュー" aria-expanded={open} aria-controls="sidebar" onClick={onToggle}>
      <svg viewBox="0 0 20 20" width="18" height="18" aria-hidden="true">
        <path d="M3 5h14M3 10h14M3 15h14" stroke="currentColor" stroke-width="2" stroke-linecap="round" />
      </svg>
    </button>
  );
}

function Header({ route, menu }: { route: RouteInfo | null; menu: JSX.Element }) {
  const s = useAppState();
  if (!route) {
    return (
      <header class="topbar">
        {menu}
        <h1 class="page-title">Ve-Karo</h1>
      </header>
    );
  }
  const kind = route.period === 'span' ? s.span : route.period;
  return (
    <header class="topbar">
      {menu}
      <h1 class="page-title">{route.title}</h1>
      {kind && <PeriodControls kind={kind} showSpan={route.period === 'span'} />}
      <div class="topbar-right">
        <RecordingControl />
        {route.perspective && (
          <label class="field-inline">
            <span>観点</span>
            {s.perspectivesError ? (
              <select class="input" disabled aria-label="観点" title={s.perspectivesError}>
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
      <span>メニューから表示したいページを選んでください。</span>
    </div>
  );
}

function View({ route }: { route: RouteInfo }) {
  const { view: Loaded, error, retry } = useView(route.path);
  const c = useConnection();
  // the code of a view that could not be fetched for lack of a server comes once the server is back
  const recoveries = useRef(c.recoveries);
  useEffect(() => {
    if (c.recoveries !== recoveries.current && error !== undefined) retry();
    recoveries.current = c.recoveries;
  }, [c.recoveries]);
  if (error !== undefined) {
    if (c.down) return <Loading text="サーバーの応答を待っています…" />;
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
  const [menuOpen, setMenuOpen] = useState(false);
  const kind = route?.period === 'span' ? s.span : (route?.period ?? null);
  // ← and → step through periods wherever the view shows one
  useEffect(() => {
    if (!kind) return;
    const onKey = (e: KeyboardEvent) => {
      const step = periodKeyStep(e);
      if (step === 0) return;
      e.preventDefault();
      stepSpan(kind, step, route?.period === 'span' ? getState().weekStart : 0);
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  }, [kind]);
  return (
    <div class={`layout ${menuOpen ? 'menu-open' : ''}`}>
      <a class="skip-link" href="#main">
        本文へ移動
      </a>
      <Sidebar path={s.path} open={menuOpen} onClose={() => setMenuOpen(false)} />
      {menuOpen && <div class="scrim" aria-hidden="true" onClick={() => setMenuOpen(false)} />}
      <div class="main">
        <Header route={route} menu={<MenuButton open={menuOpen} onToggle={() => setMenuOpen(!menuOpen)} />} />
        <ConnectionBanner />
        <main class="content" id="main" tabIndex={-1} data-view={route?.path ?? 'none'}>
          {!route ? <NotFound /> : s.settingsLoaded && s.perspectives !== null ? <View route={route} key={route.path} /> : <Loading />}
        </main>
      </div>
    </div>
  );
}
