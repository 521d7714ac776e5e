import { TableWrap } from '../../components/TableWrap';
import { Fragment } from 'preact';
import { useEffect, useRef, useState } from 'preact/hooks';
import { api, errorMessage } from '../../api';
import { Card, Empty, ErrorBox, Loading, Notice } from '../../components/states';
import { useApi } from '../../components/useApi';
import { formatNumber } from '../../lib/format';
import { todayInTokyo, addMonths, formatDate } from '../../lib/tokyo';
import { loadPerspectives, useAppState } from '../../store';
import type { Predictor } from '../../types';
import { dateTimeOf } from '../common';

function useElapsed(running: boolean): number {
  const [now, setNow] = useState(0);
  const started = useRef(0);
  useEffect(() => {
    if (!running) return;
    started.current = performance.now();
    setNow(0);
    const t = setInterval(() => setNow(Math.floor((performance.now() - started.current) / 1000)), 500);
    return () => clearInterval(t);
  }, [running]);
  return now;
}

/** Trains a category predictor for a perspective, and lists, evaluates, activates and deletes the trained ones. */
export function PredictorsCard() {
  const s = useAppState();
  const perspectives = s.perspectives ?? [];
  const [pSel, setPSel] = useState<number | null>(null);
  const pId = pSel ?? perspectives.find((p) => p.categorize_model?.startsWith('AI'))?.id ?? perspectives[0]?.id ?? null;
  const list = useApi(pId === null ? null : `pred|${pId}`, () => api.get<Predictor[]>('/api/AI/activity_predictors/', { p_id: pId }));
  const today = todayInTokyo();
  const [from, setFrom] = useState(formatDate(addMonths(today, -3)));
  const [to, setTo] = useState(formatDate(today));
  const [source, setSource] = useState('Activity');
  const [training, setTraining] = useState(false);
  const [message, setMessage] = useState<{ kind: 'ok' | 'error'; text: string } | null>(null);
  const [open, setOpen] = useState<number | null>(null);
  const elapsed = useElapsed(training);

  const train = async () => {
    setTraining(true);
    setMessage(null);
    try {
      const made = await api.post<Predictor>('/api/AI/create_activity_predictor/', undefined, {
        p_id: pId,
        start: from ? `${from} 00:00:00.000000` : undefined,
        end: to ? `${to} 23:59:59.999999` : undefined,
        data_source: source,
      });
      setMessage({
        kind: 'ok',
        text: `学習が終わりました（${made.num_of_labels}カテゴリ、学習データ${formatNumber(made.num_of_learning_data)}件）。使うには「使用する」を押してください。`,
      });
      list.reload();
    } catch (e) {
      setMessage({ kind: 'error', text: errorMessage(e) });
    } finally {
      setTraining(false);
    }
  };
  const activate = async (p: Predictor) => {
    try {
      await api.put('/api/AI/activate_predictor/' + p.id + '/', {}, { p_id: p.p_id });
      setMessage({ kind: 'ok', text: `「${p.name}」を使用します` });
      list.reload();
      void loadPerspectives();
    } catch (e) {
      setMessage({ kind: 'error', text: errorMessage(e) });
    }
  };
  const remove = async (p: Predictor) => {
    if (!confirm(`学習モデル「${p.name}」を削除しますか？`)) return;
    try {
      await api.del('/api/AI/destroy_activity_predictor/' + p.id + '/', { p_id: p.p_id });
      list.reload();
    } catch (e) {
      setMessage({ kind: 'error', text: errorMessage(e) });
    }
  };
  return (
    <Card title="学習モデル" class="span-6" id="card-predictors">
      <p class="muted small">
        登録したウィンドウと記録から、観点ごとにカテゴリを推定するモデルを学習します。観点の分類の方法を「学習モデル」にすると使われます。
      </p>
      {s.perspectivesError ? (
        <ErrorBox message={s.perspectivesError} />
      ) : (
        <>
          <div class="form-grid">
            <label class="field">
              <span>観点</span>
              <select class="input" aria-label="学習する観点" value={pId ?? ''} onChange={(e) => setPSel(Number((e.target as HTMLSelectElement).value))}>
                {perspectives.map((p) => (
                  <option key={p.id} value={p.id}>
                    {p.name}
                  </option>
                ))}
              </select>
            </label>
            <label class="field">
              <span>学習データ</span>
              <select class="input" value={source} onChange={(e) => setSource((e.target as HTMLSelectElement).value)}>
                <option value="Activity">記録（期間内の出現回数で重み付け）</option>
                <option value="CategorizedActivity">登録したウィンドウだけ</option>
              </select>
            </label>
            <label class="field">
              <span>期間の始め</span>
              <input class="input" type="date" value={from} onChange={(e) => setFrom((e.target as HTMLInputElement).value)} />
            </label>
            <label class="field">
              <span>期間の終わり</span>
              <input class="input" type="date" value={to} onChange={(e) => setTo((e.target as HTMLInputElement).value)} />
            </label>
          </div>
          <div class="toolbar">
            {training && (
              <span class="progress" role="status">
                <span class="spinner" /> 学習しています… {elapsed}秒経過（学習中はほかの表示が待たされます）
              </span>
            )}
            <span class="spacer" />
            <button type="button" class="btn primary" disabled={training || pId === null} onClick={() => void train()}>
              学習する
            </button>
          </div>
          {message && <Notice kind={message.kind}>{message.text}</Notice>}
          {list.loading ? (
            <Loading />
          ) : list.error ? (
            <ErrorBox message={list.error} onRetry={list.reload} />
          ) : !list.data || list.data.length === 0 ? (
            <Empty title="学習モデルはまだありません">期間を選んで「学習する」を押してください。</Empty>
          ) : (
            <TableWrap>
              <table class="table" data-testid="predictor-table">
                <thead>
                  <tr>
                    <th>作成</th>
                    <th class="num">カテゴリ</th>
                    <th class="num">学習データ</th>
                    <th>状態</th>
                    <th />
                  </tr>
                </thead>
                <tbody>
                  {list.data.map((p) => (
                    <Fragment key={p.id}>
                      <tr class={p.using ? 'selected' : ''}>
                        <td class="nowrap">{dateTimeOf(p.created_dtime)}</td>
                        <td class="num">{p.num_of_labels}</td>
                        <td class="num">{formatNumber(p.num_of_learning_data)}</td>
                        <td>{p.using ? <span class="chip chip-ok">使用中</span> : <span class="muted small">未使用</span>}</td>
                        <td class="nowrap">
                          <button type="button" class="btn small" onClick={() => setOpen(open === p.id ? null : p.id)}>
                            評価
                          </button>{' '}
                          <button type="button" class="btn small" disabled={p.using || training} onClick={() => void activate(p)}>
                            使用する
                          </button>{' '}
                          <button type="button" class="btn small danger-text" disabled={training} onClick={() => void remove(p)}>
                            削除
                          </button>
                        </td>
                      </tr>
                      {open === p.id && (
                        <tr>
                          <td colSpan={5}>
                            <pre class="score">{p.score ?? '（評価はありません）'}</pre>
                          </td>
                        </tr>
                      )}
                    </Fragment>
                  ))}
                </tbody>
              </table>
            </TableWrap>
          )}
        </>
      )}
    </Card>
  );
}
