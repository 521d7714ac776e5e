import { TableWrap } from '../components/TableWrap';
import { useMemo, useState } from 'preact/hooks';
import { api } from '../api';
import { Pager } from '../components/Pager';
import { Card, Empty, Notice } from '../components/states';
import { useAction } from '../components/useAction';
import { useApi } from '../components/useApi';
import { formatDuration } from '../lib/format';
import { usePaging } from '../lib/usePaging';
import type { CategorizedRecord, Category } from '../types';
import { keywordMatcher } from '../lib/keyword';
import { MatchDays } from './MatchDays';
import { GuideEntry } from './GuideEntry';
import { CategoryTarget, WindowCells, registerKeywords, registerWindows, unregisterWindows, windowKey as keyOf } from './registration';
import { Async, CreatePerspective, NeedPerspective, useRange } from './common';

const PAGE_SIZE = 50;

export function CategorizeView() {
  const r = useRange();
  const { start, end } = r.range;
  const pId = r.pId;
  const events = useApi(pId === null ? null : `${r.key}|${pId}`, () =>
    api.get<CategorizedRecord[]>('/api/Activity/categorized_event/', {
      start,
      end,
      show_policy: r.policy,
      p_id: pId,
      merged_item: 'title',
      sorted_by: 'duration',
    }),
  );
  const categories = useApi(pId === null ? null : `cat|${pId}`, () => api.get<Category[]>('/api/user_def/_Category/', { p_id: pId }));
  const [selected, setSelected] = useState<Set<string>>(new Set());
  const [onlyUnmatched, setOnlyUnmatched] = useState(false);
  const [filter, setFilter] = useState('');
  const [target, setTarget] = useState<number | null>(null);
  const { busy, message, run: act } = useAction();
  const [page, setPage] = usePaging(`${r.key}|${pId}|${onlyUnmatched}|${filter}`);

  // the filter reads as a keyword would: what it shows is what the keyword would take
  const matching = useMemo(() => {
    const word = filter.trim();
    if (!word) return null;
    const hit = keywordMatcher(word);
    return (events.data ?? []).filter((e) => hit(e.app, e.title));
  }, [events.data, filter]);
  const rows = useMemo(
    () => (matching ?? events.data ?? []).filter((e) => !onlyUnmatched || e.color_info.categoryId === null),
    [events.data, matching, onlyUnmatched],
  );
  const rowsSeconds = rows.reduce((t, e) => t + e.duration, 0);
  const unmatched = (events.data ?? []).filter((e) => e.color_info.categoryId === null);
  const unmatchedSeconds = unmatched.reduce((t, e) => t + e.duration, 0);
  const chosen = (events.data ?? []).filter((e) => selected.has(keyOf(e)));
  const registered = chosen.filter((e) => e.color_info.eventId !== null);
  const pageRows = rows.slice((page - 1) * PAGE_SIZE, page * PAGE_SIZE);

  if (pId === null && r.perspectivesLoaded) return <NeedPerspective />;

  const toggle = (k: string) => {
    const next = new Set(selected);
    if (next.has(k)) next.delete(k);
    else next.add(k);
    setSelected(next);
  };
  const toggleAll = () => {
    const all = pageRows.every((e) => selected.has(keyOf(e)));
    const next = new Set(selected);
    for (const e of pageRows) {
      if (all) next.delete(keyOf(e));
      else next.add(keyOf(e));
    }
    setSelected(next);
  };

  const run = (what: () => Promise<string>) =>
    act(async () => {
      const text = await what();
      setSelected(new Set());
      events.reload();
      return text;
    });
  const register = () =>
    run(async () => {
      const cat = categories.data?.find((c) => c.id === target);
      if (!cat) throw new Error('登録先のカテゴリを選んでください');
      const made = await registerWindows(cat.id, chosen);
      return `${made}件を「${cat.name}」に登録しました`;
    });
  const addKeyword = () =>
    run(async () => {
      const cat = categories.data?.find((c) => c.id === target);
      if (!cat) throw new Error('登録先のカテゴリを選んでください');
      const word = filter.trim();
      await registerKeywords(cat.id, [word]);
      setFilter('');
      return `キーワード「${word}」を「${cat.name}」に追加しました`;
    });
  const selectShown = () => setSelected(new Set([...selected, ...rows.map(keyOf)]));
  const unregister = () =>
    run(async () => {
      const ids = registered.flatMap((e) => (e.color_info.eventId === null ? [] : [e.color_info.eventId]));
      await unregisterWindows(ids);
      return `${ids.length}件の登録を解除しました`;
    });

  const inputModel = r.perspective?.categorize_model === 'InputValueModel';
  return (
    <div class="grid">
      <GuideEntry />
      {inputModel && (
        <Notice kind="warn">
          観点「{r.perspective!.name}
          」は入力の量で自動的に分類するため、アプリとウィンドウの登録は分類に使われません。登録で分類するには自分の観点を作り、上の「観点」で選んでください。{' '}
          <CreatePerspective />
        </Notice>
      )}
      <Card
        title="アプリとウィンドウの分類"
        class="span-12"
        id="card-categorize"
        extra={
          <label class="check">
            <input type="checkbox" checked={onlyUnmatched} onChange={() => setOnlyUnmatched(!onlyUnmatched)} /> 未分類だけ表示
          </label>
        }
      >
        <div class="toolbar sticky">
          <span class="muted">
            {events.data ? (
              <>
                {events.data.length}組のうち未分類 <strong class="warn-text">{unmatched.length}組</strong>（{formatDuration(unmatchedSeconds)}）
              </>
            ) : (
              '　'
            )}
          </span>
          <span class="spacer" />
          <span class="muted">{chosen.length}件を選択中</span>
          <CategoryTarget categories={categories.data} value={target} onChange={setTarget} />
          <button type="button" class="btn primary" disabled={busy || !chosen.length || target === null} onClick={register}>
            カテゴリに登録
          </button>
          <button type="button" class="btn danger" disabled={busy || !registered.length} onClick={unregister} title="選んだ行のうち登録済みのものを解除します">
            登録を解除
          </button>
        </div>
        <div class="toolbar">
          <input
            class="input grow"
            type="search"
            aria-label="アプリ名・ウィンドウ名で絞り込み"
            placeholder="アプリ名・ウィンドウ名で絞り込み（キーワードと同じ読み方）"
            value={filter}
            onInput={(e) => setFilter((e.target as HTMLInputElement).value)}
          />
          {matching && (
            <span class="muted" data-testid="filter-count" aria-live="polite">
              一致 <strong>{rows.length}組</strong>（{formatDuration(rowsSeconds)}）
            </span>
          )}
          <button type="button" class="btn" disabled={!rows.length} onClick={selectShown}>
            表示中の{rows.length}組をすべて選ぶ
          </button>
          {matching && (
            <button
              type="button"
              class="btn"
              disabled={busy || target === null || !filter.trim()}
              onClick={addKeyword}
              title="登録先のカテゴリにこの語をキーワードとして加えます"
            >
              キーワードとして追加
            </button>
          )}
        </div>
        {categories.error && <Notice kind="error">カテゴリを読み込めません: {categories.error}</Notice>}
        {message && <Notice kind={message.kind}>{message.text}</Notice>}
        <Async state={events}>
          {() =>
            rows.length === 0 ? (
              <Empty title={onlyUnmatched && events.data?.length ? '未分類の記録はありません' : undefined}>
                {onlyUnmatched && events.data?.length ? 'この期間の記録はすべてどこかのカテゴリに入っています。' : undefined}
              </Empty>
            ) : (
              <>
                <TableWrap>
                  <table class="table" data-testid="categorize-table">
                    <thead>
                      <tr>
                        <th class="check-col">
                          <input
                            type="checkbox"
                            aria-label="このページをすべて選択"
                            checked={pageRows.every((e) => selected.has(keyOf(e)))}
                            onChange={toggleAll}
                          />
                        </th>
                        <th>アプリ</th>
                        <th>ウィンドウ</th>
                        <th class="num">時間</th>
                        <th>カテゴリ</th>
                        <th>登録</th>
                      </tr>
                    </thead>
                    <tbody>
                      {pageRows.map((e) => {
                        const k = keyOf(e);
                        return (
                          <tr
                            key={k}
                            class={`clickable ${e.color_info.categoryId === null ? 'unmatched' : ''} ${selected.has(k) ? 'selected' : ''}`}
                            onClick={() => toggle(k)}
                          >
                            <td class="check-col">
                              <input
                                type="checkbox"
                                checked={selected.has(k)}
                                aria-label="選択"
                                onClick={(ev) => ev.stopPropagation()}
                                onChange={() => toggle(k)}
                              />
                            </td>
                            <WindowCells e={e} possibility />
                            <td class="small muted">
                              {e.color_info.eventId !== null
                                ? '登録済み'
                                : e.color_info.categoryId === null
                                  ? ''
                                  : inputModel
                                    ? '入力の量で分類'
                                    : r.perspective?.categorize_model?.startsWith('AI')
                                      ? '学習モデルで分類'
                                      : 'キーワードで分類'}
                            </td>
                          </tr>
                        );
                      })}
                    </tbody>
                  </table>
                </TableWrap>
                <Pager page={page} pages={Math.ceil(rows.length / PAGE_SIZE)} count={rows.length} onPage={setPage} />
              </>
            )
          }
        </Async>
      </Card>
      {matching && filter.trim() && <MatchDays word={filter.trim()} bounds={r.bounds} range={r.range} loadKey={`days|${r.key}`} />}
    </div>
  );
}
