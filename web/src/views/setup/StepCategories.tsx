// Step 2 of the guide: the perspective's first categories.

import { useRef, useState } from 'preact/hooks';
import { api } from '../../api';
import { PALETTE } from '../../components/theme';
import { ErrorBox, Loading, Notice } from '../../components/states';
import { useAction } from '../../components/useAction';
import { useApi } from '../../components/useApi';
import { useUnsaved } from '../../lib/unsaved';
import type { Category, EditorItem } from '../../types';

const CATEGORY_PLACEHOLDERS = ['例: 開発', '例: 会議・連絡', '例: 事務'];

export function StepCategories({ perspectiveId, onBack, onDone }: { perspectiveId: number; onBack: () => void; onDone: () => void }) {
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
