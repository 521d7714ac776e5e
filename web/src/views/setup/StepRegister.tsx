// Step 3 of the guide: the first windows registered to the categories, with
// the time each registration would sort shown before it is made.

import { useMemo, useRef, useState } from 'preact/hooks';
import { api } from '../../api';
import { TableWrap } from '../../components/TableWrap';
import { Empty, ErrorBox, Loading, Notice } from '../../components/states';
import { useAction } from '../../components/useAction';
import { useApi } from '../../components/useApi';
import { formatDuration, formatPercent } from '../../lib/format';
import { keywordMatcher } from '../../lib/keyword';
import { addDays, dayRangeParams, rangeLabel } from '../../lib/tokyo';
import { useUnsaved } from '../../lib/unsaved';
import { useAppState } from '../../store';
import type { CategorizedRecord, Category } from '../../types';
import { appName } from '../common';
import { CategoryTarget, WindowCells, registerKeywords, registerWindows, windowKey } from '../registration';

const SPANS = [7, 30, 90];

/** The applications of the records, the most used first. */
function topApps(rows: CategorizedRecord[], n = 8): { app: string; seconds: number }[] {
  const t = new Map<string, number>();
  for (const r of rows) if (r.app && r.app !== 'audio_stream') t.set(r.app, (t.get(r.app) ?? 0) + r.duration);
  return [...t.entries()]
    .map(([app, seconds]) => ({ app, seconds }))
    .sort((a, b) => b.seconds - a.seconds)
    .slice(0, n);
}

export function StepRegister({ perspectiveId, onBack, onDone }: { perspectiveId: number; onBack: () => void; onDone: () => void }) {
  const s = useAppState();
  const [days, setDays] = useState(30);
  const first = addDays(s.date, -(days - 1));
  const range = dayRangeParams(first, s.date);
  const events = useApi(`guide-ev|${perspectiveId}|${range.start}|${range.end}|${s.policy}`, () =>
    api.get<CategorizedRecord[]>('/api/Activity/categorized_event/', {
      ...range,
      show_policy: s.policy,
      p_id: perspectiveId,
      merged_item: 'title',
      sorted_by: 'duration',
    }),
  );
  const categories = useApi(`guide-cat|${perspectiveId}`, () => api.get<Category[]>('/api/user_def/_Category/', { p_id: perspectiveId }));
  const [word, setWord] = useState('');
  const [target, setTarget] = useState<number | null>(null);
  const { busy, message, run: act } = useAction();
  const [made, setMade] = useState(0);
  const field = useRef<HTMLInputElement>(null);
  useUnsaved(word.trim() !== '');
  const rows = events.data ?? [];
  const matching = useMemo(() => {
    const w = word.trim();
    if (!w) return null;
    const hit = keywordMatcher(w);
    return rows.filter((e) => hit(e.app, e.title));
  }, [rows, word]);
  const total = rows.reduce((t, e) => t + e.duration, 0);
  const sorted = rows.filter((e) => e.color_info.categoryId !== null).reduce((t, e) => t + e.duration, 0);
  const matchSeconds = (matching ?? []).reduce((t, e) => t + e.duration, 0);
  const apps = useMemo(() => topApps(rows), [rows]);
  const category = categories.data?.find((c) => c.id === target) ?? null;

  const run = (what: () => Promise<string>) =>
    act(async () => {
      const text = await what();
      setMade((n) => n + 1);
      setWord('');
      events.reload();
      return text;
    });
  const registerPairs = () =>
    run(async () => {
      if (!category || !matching?.length) throw new Error('登録先のカテゴリと登録するウィンドウを選んでください');
      const made = await registerWindows(
        category.id,
        matching.filter((e) => e.app !== 'audio_stream'),
      );
      return `${made}組のウィンドウを「${category.name}」に登録しました`;
    });
  const registerWord = () =>
    run(async () => {
      const w = word.trim();
      if (!category || !w) throw new Error('登録先のカテゴリと語を選んでください');
      await registerKeywords(category.id, [w]);
      return `「${w}」を含むウィンドウを「${category.name}」に分類します（これからの記録にも使われます）`;
    });

  if (categories.loading) return <Loading />;
  if (categories.error) return <ErrorBox message={categories.error} onRetry={categories.reload} />;
  return (
    <div>
      <p>
        アプリ名やウィンドウ名の一部を入力すると、当てはまる記録の数と時間がすぐに表示されます。カテゴリを選んで登録してください。
        「キーワードで登録」はこれからの記録にも当てはまります。
      </p>
      <div class="toolbar">
        <label class="field-inline">
          <span>記録の範囲</span>
          <select class="input" value={String(days)} onChange={(e) => setDays(Number((e.target as HTMLSelectElement).value))}>
            {SPANS.map((d) => (
              <option key={d} value={d}>
                直近{d}日
              </option>
            ))}
          </select>
        </label>
        <span class="muted small">{rangeLabel(first, s.date)}</span>
        <span class="spacer" />
        {events.data && (
          <span data-testid="guide-sorted" aria-live="polite">
            分類済み <strong>{formatDuration(sorted)}</strong> / {formatDuration(total)}（{formatPercent(sorted, total)}）
          </span>
        )}
      </div>
      {events.loading ? (
        <Loading />
      ) : events.error ? (
        <ErrorBox message={events.error} onRetry={events.reload} />
      ) : rows.length === 0 ? (
        <Empty title="この範囲の記録はありません">
          記録がたまってから、このガイドの続きで登録できます。いまは「完了」で終えても、あとで「分類する」ページから登録できます。
        </Empty>
      ) : (
        <>
          <div class="tags" role="group" aria-label="よく使ったアプリ">
            {apps.map((a) => (
              <button
                type="button"
                key={a.app}
                class="tag tag-candidate"
                aria-pressed={word === a.app}
                onClick={() => {
                  setWord(a.app);
                  field.current?.focus();
                }}
              >
                {appName(a.app)} <span class="muted">{formatDuration(a.seconds)}</span>
              </button>
            ))}
          </div>
          <div class="toolbar">
            <input
              ref={field}
              class="input grow"
              type="search"
              aria-label="アプリ名・ウィンドウ名の一部"
              placeholder="アプリ名・ウィンドウ名の一部（例: Slack）"
              value={word}
              onInput={(e) => setWord((e.target as HTMLInputElement).value)}
            />
            <CategoryTarget categories={categories.data} value={target} onChange={setTarget} />
          </div>
          <div class="toolbar">
            <span class="muted" data-testid="guide-count" aria-live="polite">
              {matching ? (
                <>
                  一致 <strong>{matching.length}組</strong>（{formatDuration(matchSeconds)}）
                </>
              ) : (
                '語を入力するかアプリを選んでください'
              )}
            </span>
            <span class="spacer" />
            <button type="button" class="btn primary" disabled={busy || !category || !matching?.length} onClick={() => void registerPairs()}>
              {matching?.length ? `${matching.length}組を登録` : 'ウィンドウを登録'}
            </button>
            <button type="button" class="btn" disabled={busy || !category || !word.trim()} onClick={() => void registerWord()}>
              キーワードで登録
            </button>
          </div>
          {message && <Notice kind={message.kind}>{message.text}</Notice>}
          {matching && matching.length > 0 && (
            <TableWrap>
              <table class="table compact" data-testid="guide-matches">
                <thead>
                  <tr>
                    <th>アプリ</th>
                    <th>ウィンドウ</th>
                    <th class="num">時間</th>
                    <th>いまのカテゴリ</th>
                  </tr>
                </thead>
                <tbody>
                  {matching.slice(0, 10).map((e) => (
                    <tr key={windowKey(e)}>
                      <WindowCells e={e} />
                    </tr>
                  ))}
                </tbody>
              </table>
              {matching.length > 10 && <p class="muted small">ほか{matching.length - 10}組</p>}
            </TableWrap>
          )}
        </>
      )}
      <div class="toolbar">
        <button type="button" class="btn" onClick={onBack}>
          ‹ 戻る
        </button>
        <span class="spacer" />
        {made === 0 && sorted === 0 && <span class="muted small">まだ何も登録していません</span>}
        <button type="button" class="btn primary" disabled={busy} onClick={onDone}>
          完了して分類を見る
        </button>
      </div>
    </div>
  );
}
