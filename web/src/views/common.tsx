import type { ComponentChildren } from 'preact';
import {
  type Bounds,
  type PeriodKind,
  type SpanKind,
  type WeekStart,
  dayRangeParams,
  parseApiTime,
  formatClock,
  formatDateTime,
  shiftSpan,
  spanBounds,
  spanLabel,
} from '../lib/tokyo';
import { currentPerspective, navigate, setPeriod, setRange, useAppState } from '../store';
import { wantNewPerspective } from '../lib/intent';
import { compareTotals, direction, formatChange } from '../lib/compare';
import type { Loaded } from '../components/useApi';
import { ErrorBox, Loading } from '../components/states';
import { isUnreachableMessage } from '../components/ConnectionBanner';
import { type ValueKind, VALUE_NAMES } from '../components/options';
import type { ColorInfo } from '../types';
import { textColorOn } from '../lib/color';

/**
 * The parameters every range endpoint takes, for the period in view: the
 * view's own kind of period (weeks from Sunday, as the week graph's slots
 * need), or else the span chosen in the header, whose weeks start on the
 * day the user chose.
 */
export function useRange(kind?: PeriodKind) {
  const s = useAppState();
  const k: SpanKind = kind ?? s.span;
  const weekStart: WeekStart = kind ? 0 : s.weekStart;
  const bounds = spanBounds(k, s.date, s.until, weekStart);
  const range = dayRangeParams(bounds.first, bounds.last);
  const perspective = currentPerspective(s);
  return {
    kind: k,
    date: s.date,
    bounds,
    weekStart,
    range,
    policy: s.policy,
    perspective,
    pId: perspective?.id ?? null,
    perspectivesLoaded: s.perspectives !== null,
    perspectivesError: s.perspectivesError,
    key: `${range.start}|${range.end}|${s.policy}`,
  };
}

/** The span before the one in view (as long as it), with the key of its loads. */
export function usePreviousRange(kind: SpanKind, bounds: Bounds, policy: number, weekStart: WeekStart = 0) {
  const prev = shiftSpan(kind, bounds, -1, weekStart);
  const range = dayRangeParams(prev.first, prev.last);
  return { bounds: prev, date: prev.first, range, key: `${range.start}|${range.end}|${policy}` };
}

const BEFORE_NAMES: Record<SpanKind, string> = { day: '前日', week: '前週', month: '前月', year: '前年', range: '前の期間' };

/**
 * A total against the period before: the change in the total's own unit and
 * as a share, and the total of the period before, which leads there.
 */
export function ChangeLine({
  kind,
  bounds,
  weekStart = 0,
  current,
  previous,
  format,
  testid,
}: {
  kind: SpanKind;
  bounds: Bounds;
  weekStart?: WeekStart;
  current: number;
  previous: number | null;
  format: (v: number) => string;
  testid?: string;
}) {
  if (previous === null) return null;
  const c = compareTotals(current, previous);
  const before = shiftSpan(kind, bounds, -1, weekStart);
  const go = () => (kind === 'range' ? setRange(before.first, before.last) : setPeriod(before.first));
  const d = direction(c);
  return (
    <span class="change" data-testid={testid}>
      <span class={`change-${d}`}>
        <span aria-hidden="true">{d === 'up' ? '▲ ' : d === 'down' ? '▼ ' : ''}</span>
        {BEFORE_NAMES[kind]}より {formatChange(c, format)}
      </span>{' '}
      <button type="button" class="linklike change-link" onClick={go} title={`${spanLabel(kind, before, weekStart)}を表示`}>
        {BEFORE_NAMES[kind]}: {format(previous)}
      </button>
    </span>
  );
}

/** Shows loading and error states of a load and renders the data once it is there. */
export function Async<T>({ state, children, loadingText }: { state: Loaded<T>; children: (data: T) => ComponentChildren; loadingText?: string }) {
  if (state.loading) return <Loading text={loadingText} />;
  if (state.error) return <ErrorBox message={state.error} onRetry={state.reload} />;
  if (state.data === null) return null;
  return <>{children(state.data)}</>;
}

export function ValueSwitch({ value, onChange }: { value: ValueKind; onChange: (v: ValueKind) => void }) {
  return (
    <div class="segmented" role="group" aria-label="集計する値">
      {(Object.keys(VALUE_NAMES) as ValueKind[]).map((k) => (
        <button type="button" key={k} class={k === value ? 'on' : ''} aria-pressed={k === value} onClick={() => onChange(k)}>
          {VALUE_NAMES[k]}
        </button>
      ))}
    </div>
  );
}

export function CategoryChip({ info }: { info: Pick<ColorInfo, 'backgroundColor' | 'stringColor' | 'categoryName' | 'categoryId' | 'eventId'> }) {
  const unmatched = info.categoryId === null;
  // the text colour follows the background for legibility; an exactly registered pair gets a mark instead
  return (
    <span
      class={`chip ${unmatched ? 'chip-unmatched' : ''}`}
      style={{ background: info.backgroundColor, color: textColorOn(info.backgroundColor) }}
      title={info.eventId !== null ? '登録したウィンドウに一致' : undefined}
    >
      {info.eventId !== null && (
        <span class="chip-mark" aria-hidden="true">
          ●
        </span>
      )}
      {unmatched ? '未分類' : info.categoryName}
    </span>
  );
}

export function NeedPerspective() {
  const s = useAppState();
  if (s.perspectivesError) {
    // without a server the banner tells it once; the panel waits for it quietly
    if (isUnreachableMessage(s.perspectivesError)) return <ErrorBox message={s.perspectivesError} />;
    return <ErrorBox message={`観点を読み込めないため表示できません。${s.perspectivesError}`} />;
  }
  return (
    <div class="state state-empty">
      <strong>観点がありません</strong>
      <span>観点（作業の分け方）とそのカテゴリを作ると、ここに分類された結果が表示されます。</span>
      <span class="toolbar">
        <CreatePerspective />
        <button type="button" class="btn small" onClick={() => navigate('/setup')}>
          3ステップの設定ガイド
        </button>
      </span>
    </div>
  );
}

export function clockOf(text: string | null): string {
  return formatClock(parseApiTime(text));
}

export function dateTimeOf(text: string | null, seconds = false): string {
  return formatDateTime(parseApiTime(text), seconds);
}

/** The application as shown: audio stretches read 音声. */
export function appName(app: string | null): string {
  return app === 'audio_stream' ? '音声' : (app ?? '');
}

export function label(app: string | null, title: string | null): string {
  if (app === 'audio_stream') return `${appName(app)}: ${title ?? ''}`;
  return title ? `${app ?? ''} — ${title}` : (app ?? '');
}

/** Leads to the editor with a new perspective begun. */
export function CreatePerspective() {
  return (
    <button
      type="button"
      class="btn small primary"
      onClick={() => {
        wantNewPerspective();
        navigate('/editor');
      }}
    >
      観点を作る
    </button>
  );
}
