// The first-time set-up of categories in three steps on one page: a
// perspective, its categories, and the first windows registered to them,
// with the time each registration would sort shown before it is made.

import { useEffect, useMemo, useRef, useState } from 'preact/hooks';
import { api } from '../api';
import { PALETTE } from '../components/theme';
import { TableWrap } from '../components/TableWrap';
import { Card, Empty, ErrorBox, Loading, Notice } from '../components/states';
import { useAction } from '../components/useAction';
import { useApi } from '../components/useApi';
import { formatDuration, formatPercent } from '../lib/format';
import { type GuideProgress, type GuideStep, GUIDE_STEPS, endGuide, readGuide, resumeAt, saveGuide } from '../lib/guide';
import { keywordMatcher } from '../lib/keyword';
import { addDays, dayRangeParams, rangeLabel } from '../lib/tokyo';
import { useUnsaved } from '../lib/unsaved';
import { getState, loadPerspectives, navigate, setPerspective, useAppState } from '../store';
import type { CategorizedRecord, Category, EditorItem } from '../types';
import { CategoryChip, appName } from './common';
import { CategoryTarget, registerKeyword, registerWindows, windowKey } from './registration';

const PERSPECTIVE_EXAMPLES = ['案件別', '作業の種類', '顧客別'];
const CATEGORY_PLACEHOLDERS = ['例: 開発', '例: 会議・連絡', '例: 事務'];
const SPANS = [7, 30, 90];

/** The progress list: which step is shown, which are done. */
function Steps({ step }: { step: GuideStep }) {
  return (
    <ol class="guide-steps" aria-label="設定の進み具合">
      {GUIDE_STEPS.map((s) => (
        <li key={s.step} class={s.step === step ? 'current' : s.step < step ? 'done' : ''} aria-current={s.step === step ? 'step' : undefined}>
          <span class="guide-step-mark" aria-hidden="true">
            {s.step < step ? '✓' : s.step}
          </span>
          <span>{s.title}</span>
          {s.step < step && <span class="sr-only">（済み）</span>}
        </li>
      ))}
    </ol>
  );
}

/** The heading of a step, focused when the step opens so that keyboard and reader users start there. */
function StepHeading({ step }: { step: GuideStep }) {
  const ref = useRef<HTMLHeadingElement>(null);
  const first = useRef(true);
  useEffect(() => {
    // the page's first step is not focused: the skip link and the menu come first
    if (!first.current) ref.current?.focus();
    first.current = false;
  }, [step]);
  return (
    <h2 class="guide-heading" tabIndex={-1} ref={ref} data-testid="guide-step">
      ステップ {step}/3: {GUIDE_STEPS[step - 1].title}
    </h2>
  );
}

function StepPerspective({ progress, onDone }: { progress: GuideProgress; onDone: (id: number) => void }) {
  const s = useAppState();
  const made = s.perspectives?.find((p) => p.id === progress.perspectiveId) ?? null;
  const [name, setName] = useState(made?.name ?? '');
  const { busy, error, run } = useAction();
  const input = useRef<HTMLInputElement>(null);
  // the one thing this step asks for
  useEffect(() => input.current?.focus(), []);
  useUnsaved(name.trim() !== '' && name.trim() !== (made?.name ?? ''));
  const save = async () => {
    const n = name.trim();
    if (!n) return;
    await run(async () => {
      const list = s.perspectives ?? [];
      const index = made ? list.findIndex((p) => p.id === made.id) : list.length;
      const color = made?.color ?? PALETTE[list.length % PALETTE.length];
      const answer = await api.post<EditorItem[]>('/api/user_def/perspective_editor/', [{ index, id: made?.id ?? 0, name: n, color, delete_flag: false }]);
      await loadPerspectives();
      onDone(answer[0].id);
    });
  };
  return (
    <form
      onSubmit={(e) => {
        e.preventDefault();
        void save();
      }}
    >
      <p>観点は作業を分ける見方です。たとえば「案件別」なら案件ごとに、「作業の種類」なら開発・会議・事務のように時間を分けます。</p>
      <label class="field">
        <span>観点の名前</span>
        <input
          class="input"
          ref={input}
          value={name}
          maxLength={100}
          required
          placeholder="例: 案件別"
          onInput={(e) => setName((e.target as HTMLInputElement).value)}
        />
      </label>
      <div class="tags" role="group" aria-label="名前の例">
        {PERSPECTIVE_EXAMPLES.map((x) => (
          <button
            type="button"
            key={x}
            class="tag tag-candidate"
            onClick={() => {
              setName(x);
              input.current?.focus();
            }}
          >
            {x}
          </button>
        ))}
      </div>
      {error && <Notice kind="error">{error}</Notice>}
      <div class="toolbar">
        <span class="spacer" />
        <button type="submit" class="btn primary" disabled={busy || !name.trim()}>
          {made ? '保存して次へ' : '作成して次へ'}
        </button>
      </div>
    </form>
  );
}

function StepCategories({ perspectiveId, onBack, onDone }: { perspectiveId: number; onBack: () => void; onDone: () => void }) {
  const existing = useApi(`guide-cat|${perspectiveId}`, () => api.get<Category[]>('/api/user_def/_Category/', { p_id: perspectiveId }));
  const [names, setNames] = useState<string[]>(['', '', '']);
  const { busy, error, run } = useAction();
  const list = useRef<HTMLDivElement>(null);
  const fresh = names.map((n) => n.trim()).filter(Boolean);
  useUnsaved(fresh.length > 0);
  const have = existing.data?.length ?? 0;
  const addRow = () => {
    setNames([...names, '']);
    // the new field once drawn
    setTimeout(() => list.current?.querySelector<HTMLInputElement>('.guide-row:last-child input')?.focus());
  };
  const save = () =>
    run(async () => {
      if (fresh.length) {
        await api.post<EditorItem[]>(
          '/api/user_def/category_editor/',
          fresh.map((name, i) => ({
            index: have + i,
            id: 0,
            perspective: perspectiveId,
            name,
            color: PALETTE[(have + i) % PALETTE.length],
            delete_flag: false,
          })),
        );
        setNames(['', '', '']);
      }
      onDone();
    });
  if (existing.loading) return <Loading />;
  if (existing.error) return <ErrorBox message={existing.error} onRetry={existing.reload} />;
  return (
    <form
      onSubmit={(e) => {
        e.preventDefault();
        void save();
      }}
    >
      <p>カテゴリは時間の分け先です。思いつくものから入力してください。あとで「観点とカテゴリ」ページで増やしたり並べ替えたりできます。</p>
      {have > 0 && (
        <div class="tags" role="group" aria-label="作成済みのカテゴリ">
          {existing.data!.map((c) => (
            <span key={c.id} class="tag guide-made" style={{ borderColor: c.color }}>
              <span class="swatch" style={{ background: c.color }} aria-hidden="true" />
              {c.name}
            </span>
          ))}
        </div>
      )}
      <div class="guide-rows" ref={list}>
        {names.map((n, i) => (
          <div class="guide-row" key={i}>
            <span class="swatch" style={{ background: PALETTE[(have + i) % PALETTE.length] }} aria-hidden="true" />
            <input
              class="input grow"
              aria-label={`カテゴリ${have + i + 1}の名前`}
              placeholder={CATEGORY_PLACEHOLDERS[i] ?? 'カテゴリの名前'}
              maxLength={100}
              value={n}
              onInput={(e) => setNames(names.map((x, j) => (j === i ? (e.target as HTMLInputElement).value : x)))}
            />
          </div>
        ))}
      </div>
      <button type="button" class="btn small" onClick={addRow}>
        ＋ 入力欄を増やす
      </button>
      {error && <Notice kind="error">{error}</Notice>}
      <div class="toolbar">
        <button type="button" class="btn" onClick={onBack}>
          ‹ 戻る
        </button>
        <span class="spacer" />
        <button type="submit" class="btn primary" disabled={busy || (have === 0 && fresh.length === 0)}>
          {fresh.length ? '作成して次へ' : '次へ'}
        </button>
      </div>
    </form>
  );
}

/** The applications of the records, the most used first. */
function topApps(rows: CategorizedRecord[], n = 8): { app: string; seconds: number }[] {
  const t = new Map<string, number>();
  for (const r of rows) if (r.app && r.app !== 'audio_stream') t.set(r.app, (t.get(r.app) ?? 0) + r.duration);
  return [...t.entries()]
    .map(([app, seconds]) => ({ app, seconds }))
    .sort((a, b) => b.seconds - a.seconds)
    .slice(0, n);
}

function StepRegister({ perspectiveId, onBack, onDone }: { perspectiveId: number; onBack: () => void; onDone: () => void }) {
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
        category,
        matching.filter((e) => e.app !== 'audio_stream'),
      );
      return `${made}組のウィンドウを「${category.name}」に登録しました`;
    });
  const registerWord = () =>
    run(async () => {
      const w = word.trim();
      if (!category || !w) throw new Error('登録先のカテゴリと語を選んでください');
      await registerKeyword(category, w);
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
                      <td class="ellipsis app-col">{appName(e.app)}</td>
                      <td class="ellipsis" title={e.title ?? ''}>
                        {e.title}
                      </td>
                      <td class="num nowrap">{formatDuration(e.duration)}</td>
                      <td>
                        <CategoryChip info={e.color_info} />
                      </td>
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

export function SetupView() {
  const s = useAppState();
  const [progress, setProgress] = useState<GuideProgress | null>(null);
  const kept = readGuide();
  const keptId = kept?.perspectiveId ?? null;
  // how far a guide left half-way got: its perspective, and whether it has categories
  const cats = useApi(keptId === null ? null : `guide-resume|${keptId}`, () => api.get<Category[]>('/api/user_def/_Category/', { p_id: keptId }));
  useEffect(() => {
    if (progress || s.perspectives === null || (keptId !== null && cats.loading)) return;
    const known = s.perspectives.some((p) => p.id === keptId);
    setProgress(resumeAt(kept, s.perspectives, known && cats.data ? cats.data.length : null));
  }, [s.perspectives, cats.loading]);
  const go = (p: GuideProgress) => {
    saveGuide(p);
    setProgress(p);
  };
  if (s.perspectivesError) return <ErrorBox message={s.perspectivesError} onRetry={() => void loadPerspectives()} />;
  if (!progress) return <Loading />;
  const finish = () => {
    endGuide();
    if (progress.perspectiveId !== null) setPerspective(progress.perspectiveId);
    navigate('/categorize');
  };
  const leave = () => navigate('/dashboard');
  const pId = progress.perspectiveId;
  const name = getState().perspectives?.find((p) => p.id === pId)?.name;
  return (
    <div class="grid">
      <Card
        title="3つのステップで分類を用意する"
        class="span-12"
        id="card-guide"
        extra={
          <button type="button" class="btn small" onClick={leave} title="ここまでの内容は保存されています。次に開くと続きから始まります。">
            あとで続ける
          </button>
        }
      >
        <Steps step={progress.step} />
        <StepHeading step={progress.step} />
        {name && progress.step > 1 && <p class="muted small">観点: {name}</p>}
        {progress.step === 1 && <StepPerspective progress={progress} onDone={(id) => go({ step: 2, perspectiveId: id })} />}
        {progress.step === 2 && pId !== null && (
          <StepCategories perspectiveId={pId} onBack={() => go({ step: 1, perspectiveId: pId })} onDone={() => go({ step: 3, perspectiveId: pId })} />
        )}
        {progress.step === 3 && pId !== null && <StepRegister perspectiveId={pId} onBack={() => go({ step: 2, perspectiveId: pId })} onDone={finish} />}
      </Card>
    </div>
  );
}
