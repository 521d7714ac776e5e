import { TableWrap } from '../components/TableWrap';
import { useEffect, useRef, useState } from 'preact/hooks';
import { api } from '../api';
import { PALETTE } from '../components/theme';
import { Card, Empty, ErrorBox, Loading, Notice } from '../components/states';
import { useAction } from '../components/useAction';
import { useApi } from '../components/useApi';
import { getState, loadPerspectives, useAppState } from '../store';
import { takeNewPerspectiveWish } from '../lib/intent';
import type { Candidate, EditorItem, Keyword, NestedCategory, NestedPerspective, RegisteredPair } from '../types';
import { useUnsaved } from '../lib/unsaved';
import { GuideEntry } from './GuideEntry';
import { registerKeywords, unregisterWindows } from './registration';

const MODELS: { value: string; name: string }[] = [
  { value: '', name: 'ルール（登録とキーワード）' },
  { value: 'InputValueModel', name: '入力の量' },
  { value: 'AIPerspectiveModel', name: '学習モデル' },
  { value: 'AIPerspectiveModelHighPossibility', name: '学習モデル（確度の高いものだけ）' },
];

interface Draft {
  id: number;
  name: string;
  color: string;
  delete_flag: boolean;
}

/** An ordered list of names and colours, reordered by dragging (or the arrow buttons) and saved at once. */
function OrderedEditor({
  items,
  onSave,
  selected,
  onSelect,
  addLabel,
  testid,
  startNew = false,
}: {
  items: Draft[];
  onSave: (items: Draft[]) => Promise<void>;
  selected: number | null;
  onSelect: (id: number) => void;
  addLabel: string;
  testid: string;
  /** Opens with one new, empty row, its name field focused. */
  startNew?: boolean;
}) {
  const blank = (n: number): Draft => ({ id: 0, name: '', color: PALETTE[n % PALETTE.length], delete_flag: false });
  const [draft, setDraft] = useState<Draft[]>(startNew ? [...items, blank(items.length)] : items);
  const list = useRef<HTMLUListElement>(null);
  useEffect(() => {
    if (startNew) list.current?.querySelector<HTMLInputElement>('li:last-child input.grow')?.focus();
  }, []);
  const [dragFrom, setDragFrom] = useState<number | null>(null);
  const { busy, error, run } = useAction();
  // the parent builds a new list on every render: follow its content, not its identity
  const saved = JSON.stringify(items);
  const shown = useRef(false);
  useEffect(() => {
    // the first run would drop the new row a fresh start adds
    if (shown.current) setDraft(items);
    shown.current = true;
  }, [saved]);
  const dirty = JSON.stringify(draft) !== saved;
  useUnsaved(dirty);
  const move = (from: number, to: number) => {
    if (to < 0 || to >= draft.length || from === to) return;
    const next = [...draft];
    const [x] = next.splice(from, 1);
    next.splice(to, 0, x);
    setDraft(next);
  };
  const patch = (i: number, p: Partial<Draft>) => setDraft(draft.map((d, n) => (n === i ? { ...d, ...p } : d)));
  const save = () =>
    run(async () => {
      await onSave(draft);
    });
  return (
    <div data-testid={testid}>
      <ul class="ordered" ref={list}>
        {draft.map((d, i) => (
          <li
            key={`${d.id}-${i}`}
            class={`${d.delete_flag ? 'deleted' : ''} ${selected === d.id && d.id ? 'selected' : ''} ${dragFrom === i ? 'dragging' : ''}`}
            draggable
            onDragStart={() => setDragFrom(i)}
            onDragOver={(e) => e.preventDefault()}
            onDrop={() => {
              if (dragFrom !== null) move(dragFrom, i);
              setDragFrom(null);
            }}
            onDragEnd={() => setDragFrom(null)}
          >
            <span class="handle" title="ドラッグで並べ替え" aria-hidden="true">
              ⠿
            </span>
            <input
              type="color"
              class="color"
              value={/^#[0-9a-fA-F]{6}$/.test(d.color) ? d.color : '#888888'}
              aria-label="色"
              onInput={(e) => patch(i, { color: (e.target as HTMLInputElement).value })}
            />
            <input class="input grow" value={d.name} aria-label="名前" onInput={(e) => patch(i, { name: (e.target as HTMLInputElement).value })} />
            <button type="button" class="btn icon small" aria-label="上へ" onClick={() => move(i, i - 1)}>
              ↑
            </button>
            <button type="button" class="btn icon small" aria-label="下へ" onClick={() => move(i, i + 1)}>
              ↓
            </button>
            <button type="button" class={`btn small ${d.delete_flag ? '' : 'danger-text'}`} onClick={() => patch(i, { delete_flag: !d.delete_flag })}>
              {d.delete_flag ? '戻す' : '削除'}
            </button>
            {d.id !== 0 && !dirty && (
              <button type="button" class="btn small" aria-label={`${d.name}を開く`} onClick={() => onSelect(d.id)}>
                開く ›
              </button>
            )}
          </li>
        ))}
      </ul>
      <div class="toolbar">
        <button
          type="button"
          class="btn"
          onClick={() => setDraft([...draft, { id: 0, name: '', color: PALETTE[draft.length % PALETTE.length], delete_flag: false }])}
        >
          ＋ {addLabel}
        </button>
        <span class="spacer" />
        {dirty && <span class="muted small">未保存の変更があります</span>}
        <button type="button" class="btn" disabled={!dirty || busy} onClick={() => setDraft(items)}>
          元に戻す
        </button>
        <button type="button" class="btn primary" disabled={!dirty || busy || draft.some((d) => !d.delete_flag && !d.name.trim())} onClick={save}>
          保存
        </button>
      </div>
      {error && <Notice kind="error">{error}</Notice>}
    </div>
  );
}

function toItems(draft: Draft[], perspective?: number): EditorItem[] {
  return draft.map((d, index) => ({
    index,
    id: d.id,
    ...(perspective !== undefined ? { perspective } : {}),
    name: d.name.trim(),
    color: d.color,
    delete_flag: d.delete_flag,
  }));
}

export function EditorView() {
  const s = useAppState();
  const [startNew, setStartNew] = useState(takeNewPerspectiveWish);
  const [editorRound, setEditorRound] = useState(0);
  const newPerspective = () => {
    setStartNew(true);
    setEditorRound((n) => n + 1);
  };
  const [pSel, setPSel] = useState<number | null>(null);
  const [cSel, setCSel] = useState<number | null>(null);
  const perspectives = s.perspectives ?? [];
  const pId = pSel !== null && perspectives.some((p) => p.id === pSel) ? pSel : (perspectives[0]?.id ?? null);
  const nested = useApi(pId === null ? null : `nested|${pId}`, () => api.get<NestedPerspective>(`/api/user_def/_Perspective/${pId}/`));
  const category = nested.data?.categories.find((c) => c.id === cSel) ?? null;

  if (s.perspectives === null) return <Loading />;
  if (s.perspectivesError) return <ErrorBox message={s.perspectivesError} onRetry={() => void loadPerspectives()} />;

  const savePerspectives = async (draft: Draft[]) => {
    const before = new Set(perspectives.map((p) => p.id));
    await api.post<EditorItem[]>('/api/user_def/perspective_editor/', toItems(draft));
    await loadPerspectives();
    // what was just made opens by itself, ready for its categories
    const made = (getState().perspectives ?? []).find((p) => !before.has(p.id));
    if (made) {
      setPSel(made.id);
      setCSel(null);
    }
  };
  const saveCategories = async (draft: Draft[]) => {
    await api.post<EditorItem[]>('/api/user_def/category_editor/', toItems(draft, pId!));
    nested.reload();
  };
  const setModel = async (value: string) => {
    await api.patch(`/api/user_def/Perspective/${pId}/`, { categorize_model: value || null });
    await loadPerspectives();
    nested.reload();
  };

  return (
    <div class="grid">
      <GuideEntry />
      <Card title="観点" class="span-6" id="card-perspectives">
        <p class="muted small">観点は作業を分ける見方です（例: プロジェクト別、作業の種類別）。ドラッグで順番を変えられます。</p>
        <OrderedEditor
          testid="perspective-editor"
          key={editorRound}
          startNew={startNew}
          items={perspectives.map((p) => ({ id: p.id, name: p.name, color: p.color, delete_flag: false }))}
          onSave={savePerspectives}
          selected={pId}
          onSelect={(id) => {
            setPSel(id);
            setCSel(null);
          }}
          addLabel="観点を追加"
        />
      </Card>
      <Card title={nested.data ? `「${nested.data.name}」のカテゴリ` : 'カテゴリ'} class="span-6" id="card-categories-editor">
        {pId === null ? (
          <Empty title="観点がありません">左で観点を追加して保存すると、カテゴリを作れます。</Empty>
        ) : nested.loading ? (
          <Loading />
        ) : nested.error ? (
          <ErrorBox message={nested.error} onRetry={nested.reload} />
        ) : nested.data ? (
          <>
            <label class="field">
              <span>分類の方法</span>
              <select class="input" value={nested.data.categorize_model ?? ''} onChange={(e) => void setModel((e.target as HTMLSelectElement).value)}>
                {MODELS.map((m) => (
                  <option key={m.value} value={m.value}>
                    {m.name}
                  </option>
                ))}
              </select>
            </label>
            {nested.data.categorize_model === 'InputValueModel' && (
              <Notice kind="info">
                この方法では入力の量で自動的に4つの種類（ザッピングなど）に分けるため、下のカテゴリとウィンドウの登録は分類に使われません。自分の分け方で分類するには、新しい観点を作ってください。{' '}
                <button type="button" class="btn small primary" onClick={newPerspective}>
                  観点を作る
                </button>
              </Notice>
            )}
            <OrderedEditor
              testid="category-editor"
              items={nested.data.categories.map((c) => ({ id: c.id, name: c.name, color: c.color, delete_flag: false }))}
              onSave={saveCategories}
              selected={cSel}
              onSelect={setCSel}
              addLabel="カテゴリを追加"
            />
          </>
        ) : null}
      </Card>
      {category && <CategoryDetail key={category.id} category={category} onChanged={nested.reload} />}
    </div>
  );
}

function CategoryDetail({ category, onChanged }: { category: NestedCategory; onChanged: () => void }) {
  const candidates = useApi(`cand|${category.id}|${category.key_words.length}`, () =>
    api.get<Candidate[]>('/api/user_def/candidate_words/', { category_id: category.id, max_num: 30 }),
  );
  const [word, setWord] = useState('');
  const [positive, setPositive] = useState(true);
  const { error, run } = useAction();
  useUnsaved(word.trim() !== '');
  const act = (f: () => Promise<unknown>) =>
    run(async () => {
      await f();
      onChanged();
    });
  const addWords = (words: string[], pos: boolean) => act(() => registerKeywords(category.id, words, pos));
  const removeWord = (k: Keyword) => act(() => api.post('/api/user_def/delete_c_keywords/', [k.id]));
  const removePair = (p: RegisteredPair) => act(() => unregisterWindows([p.id]));
  const words = (pos: boolean) => category.key_words.filter((k) => k.positive === pos);
  return (
    <>
      <Card title={`「${category.name}」のキーワード`} class="span-6" id="card-keywords">
        {error && <Notice kind="error">{error}</Notice>}
        <form
          class="toolbar"
          onSubmit={(e) => {
            e.preventDefault();
            if (word.trim()) void addWords([word.trim()], positive).then(() => setWord(''));
          }}
        >
          <input
            class="input grow"
            placeholder="キーワード"
            aria-label="キーワード"
            value={word}
            onInput={(e) => setWord((e.target as HTMLInputElement).value)}
          />
          <select class="input" aria-label="種類" value={positive ? '1' : '0'} onChange={(e) => setPositive((e.target as HTMLSelectElement).value === '1')}>
            <option value="1">含む</option>
            <option value="0">除く</option>
          </select>
          <button class="btn primary" type="submit" disabled={!word.trim()}>
            追加
          </button>
        </form>
        {[true, false].map((pos) => (
          <div key={String(pos)} class="keyword-block">
            <div class="muted small">{pos ? 'このカテゴリに入れる語' : 'このカテゴリから除く語'}</div>
            <div class="tags">
              {words(pos).length === 0 && <span class="muted small">なし</span>}
              {words(pos).map((k) => (
                <span key={k.id} class={`tag ${pos ? '' : 'tag-negative'}`}>
                  {k.word}
                  <button type="button" aria-label={`${k.word}を削除`} onClick={() => void removeWord(k)}>
                    ×
                  </button>
                </span>
              ))}
            </div>
          </div>
        ))}
        <div class="keyword-block">
          <div class="muted small">キーワードの候補（登録したウィンドウによく出る語）</div>
          {candidates.loading ? (
            <Loading />
          ) : candidates.error ? (
            <ErrorBox message={candidates.error} onRetry={candidates.reload} />
          ) : candidates.data && candidates.data.length ? (
            <div class="tags">
              {candidates.data.map((c) => (
                <button
                  type="button"
                  key={c.word}
                  class="tag tag-candidate"
                  onClick={() => void addWords([c.word], true)}
                  title="クリックで「含む」キーワードに追加"
                >
                  ＋ {c.word} <span class="muted">{c.count}</span>
                </button>
              ))}
            </div>
          ) : (
            <span class="muted small">候補はまだありません。「分類する」ページでウィンドウを登録すると現れます。</span>
          )}
        </div>
      </Card>
      <Card title={`「${category.name}」に登録したウィンドウ`} class="span-6" id="card-pairs">
        {category.activities.length === 0 ? (
          <Empty title="登録はまだありません">「分類する」ページで記録を選んでこのカテゴリに登録できます。</Empty>
        ) : (
          <TableWrap>
            <table class="table compact">
              <tbody>
                {category.activities.map((p) => (
                  <tr key={p.id}>
                    <td class="ellipsis app-col">{p.app}</td>
                    <td class="ellipsis" title={p.title}>
                      {p.title}
                    </td>
                    <td>
                      <button type="button" class="btn small danger-text" onClick={() => void removePair(p)}>
                        解除
                      </button>
                    </td>
                  </tr>
                ))}
              </tbody>
            </table>
          </TableWrap>
        )}
      </Card>
    </>
  );
}
