import type { ComponentChildren } from 'preact';
import { type CivilDate, type PeriodKind, parseApiTime, formatClock, formatDateTime, periodLabel, periodParams, shiftPeriod } from '../lib/tokyo';
import { currentPerspective, setPeriod, useAppState } from '../store';
import { compareTotals, direction, formatChange } from '../lib/compare';
import type { Loaded } from '../components/useApi';
import { ErrorBox, Loading } from '../components/states';
import { type ValueKind, VALUE_NAMES } from '../components/options';
import type { ColorInfo } from '../types';
import { textColorOn } from '../lib/color';

/** The parameters every range endpoint takes, for the period in view. */
export function useRange(kind?: PeriodKind) {
  const s = useAppState();
  const k = kind ?? s.span;
  const range = periodParams(k, s.date);
  const perspective = currentPerspective(s);
  return {
    kind: k,
    date: s.date,
    range,
    policy: s.policy,
    perspective,
    pId: perspective?.id ?? null,
    perspectivesLoaded: s.perspectives !== null,
    perspectivesError: s.perspectivesError,
    key: `${range.start}|${range.end}|${s.policy}`,
  };
}

/** The range of the period before the one in view, with the key of its loads. */
export function usePreviousRange(kind: PeriodKind, date: CivilDate, policy: number) {
  const prev = shiftPeriod(kind, date, -1);
  const range = periodParams(kind, prev);
  return { date: prev, range, key: `${range.start}|${range.end}|${policy}` };
}

const BEFORE_NAMES: Record<PeriodKind, string> = { day: '前日', week: '前週', month: '前月', year: '前年' };

/**
 * A total against the period before: the change in the total's own unit and
 * as a share, and the total of the period before, which leads there.
 */
export function ChangeLine({
  kind,
  date,
  current,
  previous,
  format,
  testid,
}: {
  kind: PeriodKind;
  date: CivilDate;
  current: number;
  previous: number | null;
  format: (v: number) => string;
  testid?: string;
}) {
  if (previous === null) return null;
  const c = compareTotals(current, previous);
  const before = shiftPeriod(kind, date, -1);
  const d = direction(c);
  return (
    <span class="change" data-testid={testid}>
      <span class={`change-${d}`}>
        <span aria-hidden="true">{d === 'up' ? '▲ ' : d === 'down' ? '▼ ' : ''}</span>
        {BEFORE_NAMES[kind]}より {formatChange(c, format)}
      </span>{' '}
      <button type="button" class="linklike change-link" onClick={() => setPeriod(before)} title={`${periodLabel(kind, before)}を表示`}>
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
    return <ErrorBox message={`観点を読み込めないため表示できません。${s.perspectivesError}`} />;
  }
  return (
    <div class="state state-empty">
      <strong>観点がありません</strong>
      <span>「観点とカテゴリ」のページで観点とカテゴリを作ると、ここに分類された結果が表示されます。</span>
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
