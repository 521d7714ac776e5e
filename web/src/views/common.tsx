import type { ComponentChildren } from 'preact';
import { type PeriodKind, parseApiTime, formatClock, formatDateTime, periodParams } from '../lib/tokyo';
import { currentPerspective, useAppState } from '../store';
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
