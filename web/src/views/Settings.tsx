import { Fragment } from 'preact';
import { useEffect, useRef, useState } from 'preact/hooks';
import { api, errorMessage } from '../api';
import { Card, Empty, ErrorBox, FileInput, Loading, Notice } from '../components/states';
import { useApi } from '../components/useApi';
import { CsvScanError, type CsvKind, scanActivityCsv } from '../lib/csv';
import { formatNumber } from '../lib/format';
import { type TableInfo, copyOrder, withReplacedChildren } from '../lib/tablecopy';
import { formatDateTime, toTokyoIso, todayInTokyo, addMonths, formatDate } from '../lib/tokyo';
import { loadPerspectives, replaceSettings, useAppState } from '../store';
import type { CopyResult, DbUploadHistory, DbUploadResult, FileHistory, Predictor, SystemSettings } from '../types';
import { POLICY_NAMES } from '../app';
import { dateTimeOf } from './common';

export function SettingsView() {
  return (
    <div class="grid">
      <SystemSettingsCard />
      <PredictorsCard />
      <CsvImportCard />
      <DbUploadCard />
      <ResetCard />
    </div>
  );
}

function SystemSettingsCard() {
  const s = useAppState();
  const [draft, setDraft] = useState<SystemSettings | null>(s.settings);
  const [message, setMessage] = useState<{ kind: 'ok' | 'error'; text: string } | null>(null);
  useEffect(() => setDraft(s.settings), [s.settings]);
  const fields: { key: keyof SystemSettings; name: string }[] = [
    { key: 'duration_threshold', name: '時間のしきい値（秒）' },
    { key: 'strokes_threshold', name: '打鍵数のしきい値' },
    { key: 'distance_threshold', name: '移動距離のしきい値' },
  ];
  const save = async () => {
    if (!draft) return;
    setMessage(null);
    try {
      const body = { audio_activity_policy: draft.audio_activity_policy, duration_threshold: draft.duration_threshold, strokes_threshold: draft.strokes_threshold, distance_threshold: draft.distance_threshold };
      const row = s.settings ? await api.patch<SystemSettings>(`/api/SystemSettings/${s.settings.id}/`, body) : await api.post<SystemSettings>('/api/SystemSettings/', body);
      replaceSettings(row);
      setMessage({ kind: 'ok', text: '保存しました' });
    } catch (e) {
      setMessage({ kind: 'error', text: errorMessage(e) });
    }
  };
  const d = draft ?? { id: 0, role: 'default', audio_activity_policy: 0, duration_threshold: 10, strokes_threshold: 10, distance_threshold: 1000 };
  return (
    <Card title="ダッシュボードの設定" class="span-6" id="card-system-settings">
      {s.settingsError && !s.settings ? (
        <ErrorBox message={s.settingsError} />
      ) : (
        <form
          onSubmit={(e) => {
            e.preventDefault();
            void save();
          }}
        >
          <label class="field">
            <span>音声の扱い</span>
            <select class="input" name="audio_activity_policy" value={d.audio_activity_policy} onChange={(e) => setDraft({ ...d, audio_activity_policy: Number((e.target as HTMLSelectElement).value) })}>
              {POLICY_NAMES.map((n, i) => (
                <option key={i} value={i}>
                  {n}
                </option>
              ))}
            </select>
            <small class="muted">音声の記録（通話や会議）をウィンドウの記録とどう重ねて集計するか</small>
          </label>
          <div class="form-grid">
            {fields.map((f) => (
              <label key={f.key} class="field">
                <span>{f.name}</span>
                <input class="input" type="number" min={0} step={1} value={d[f.key] as number} onInput={(e) => setDraft({ ...d, [f.key]: Number((e.target as HTMLInputElement).value) })} />
              </label>
            ))}
          </div>
          <div class="toolbar">
            <span class="spacer" />
            <button type="submit" class="btn primary" disabled={JSON.stringify(draft) === JSON.stringify(s.settings)}>
              保存
            </button>
          </div>
          {message && <Notice kind={message.kind}>{message.text}</Notice>}
        </form>
      )}
    </Card>
  );
}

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

function PredictorsCard() {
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
      setMessage({ kind: 'ok', text: `学習が終わりました（${made.num_of_labels}カテゴリ、学習データ${formatNumber(made.num_of_learning_data)}件）。使うには「使用する」を押してください。` });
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
      <p class="muted small">登録したウィンドウと記録から、観点ごとにカテゴリを推定するモデルを学習します。観点の分類の方法を「学習モデル」にすると使われます。</p>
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
          )}
        </>
      )}
    </Card>
  );
}

function CsvImportCard() {
  const history = useApi('file-history', () => api.get<FileHistory[]>('/api/Activity/file_upload/'));
  const [kind, setKind] = useState<CsvKind>('activity');
  const [file, setFile] = useState<File | null>(null);
  const [scan, setScan] = useState<{ startTime: number; endTime: number; dataCount: number } | null>(null);
  const [scanError, setScanError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [message, setMessage] = useState<{ kind: 'ok' | 'error'; text: string } | null>(null);

  useEffect(() => {
    setScan(null);
    setScanError(null);
    if (!file) return;
    let live = true;
    file
      .text()
      .then((text) => {
        if (!live) return;
        try {
          setScan(scanActivityCsv(text, kind));
        } catch (e) {
          setScanError(e instanceof CsvScanError ? e.message : errorMessage(e));
        }
      })
      .catch((e) => live && setScanError(errorMessage(e)));
    return () => {
      live = false;
    };
  }, [file, kind]);

  const upload = async () => {
    if (!file || !scan) return;
    setBusy(true);
    setMessage(null);
    try {
      const form = new FormData();
      form.append('fileName', file.name);
      form.append('uploadTime', toTokyoIso(Date.now()));
      form.append('contents', file, file.name);
      form.append('startTime', toTokyoIso(scan.startTime));
      form.append('endTime', toTokyoIso(scan.endTime));
      form.append('dataCount', String(scan.dataCount));
      form.append('status', 'uploaded');
      await api.post('/api/Activity/file_upload/', form, kind === 'audio' ? { table: 'audio' } : undefined);
      setMessage({ kind: 'ok', text: `${file.name} を取り込みました` });
      setFile(null);
      history.reload();
    } catch (e) {
      setMessage({ kind: 'error', text: errorMessage(e) });
      history.reload();
    } finally {
      setBusy(false);
    }
  };

  return (
    <Card title="CSVファイルの取り込み" class="span-6" id="card-csv">
      <p class="muted small">記録をファイルに書き出す設定で集めた CSV ファイルを取り込みます。すでにある記録は飛ばされます。</p>
      <div class="form-grid">
        <label class="field">
          <span>種類</span>
          <select class="input" value={kind} onChange={(e) => setKind((e.target as HTMLSelectElement).value as CsvKind)}>
            <option value="activity">ウィンドウの記録</option>
            <option value="audio">音声の記録</option>
          </select>
        </label>
        <div class="field">
          <span>ファイル</span>
          <FileInput label="CSVファイル" accept=".csv,text/csv" file={file} onFile={setFile} />
        </div>
      </div>
      {scanError && <Notice kind="error">このファイルは取り込めません。{scanError}</Notice>}
      {scan && (
        <Notice kind="info">
          {formatNumber(scan.dataCount)}件の記録（{formatDateTime(scan.startTime)} 〜 {formatDateTime(scan.endTime)}）
        </Notice>
      )}
      <div class="toolbar">
        {busy && (
          <span class="progress" role="status">
            <span class="spinner" /> 取り込んでいます…
          </span>
        )}
        <span class="spacer" />
        <button type="button" class="btn primary" disabled={!scan || busy} onClick={() => void upload()}>
          取り込む
        </button>
      </div>
      {message && <Notice kind={message.kind}>{message.text}</Notice>}
      <h3 class="subhead">取り込みの履歴</h3>
      {history.loading ? (
        <Loading />
      ) : history.error ? (
        <ErrorBox message={history.error} onRetry={history.reload} />
      ) : !history.data || history.data.length === 0 ? (
        <p class="muted small">まだ取り込んだファイルはありません。</p>
      ) : (
        <table class="table compact" data-testid="csv-history">
          <thead>
            <tr>
              <th>ファイル</th>
              <th>取り込み日時</th>
              <th class="num">件数</th>
              <th>結果</th>
            </tr>
          </thead>
          <tbody>
            {[...history.data].reverse().map((h, i) => (
              <tr key={i}>
                <td class="ellipsis">{h.fileName}</td>
                <td class="nowrap">{dateTimeOf(h.uploadTime)}</td>
                <td class="num">{formatNumber(h.dataCount)}</td>
                <td>{statusText(h.status)}</td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
    </Card>
  );
}

function statusText(status: string): string {
  const m = /^imported \(skip (\d+) rows\)$/.exec(status);
  if (m) return m[1] === '0' ? '取り込み完了' : `取り込み完了（${m[1]}件は既にあったため省略）`;
  if (status === 'uploaded') return '取り込み中に中断';
  return status;
}

const TABLE_NAMES: Record<string, string> = {
  'activities.Activity': 'ウィンドウの記録',
  'activities.Perspective': '観点',
  'activities.Category': 'カテゴリ',
  'activities.CategorizedKeyWord': 'キーワード',
  'activities.CategorizedActivity': '登録したウィンドウ',
  'activities.AudioActivity': '音声の記録',
  'activities.ActivityPredictor': '学習モデルの記録',
  'activities.SystemSettings': 'ダッシュボードの設定',
};

function DbUploadCard() {
  const history = useApi('db-history', () => api.get<DbUploadHistory[]>('/system/dbupload/'));
  const [file, setFile] = useState<File | null>(null);
  const [uploaded, setUploaded] = useState<DbUploadResult | null>(null);
  const [tables, setTables] = useState<TableInfo[] | null>(null);
  const [chosen, setChosen] = useState<Record<number, boolean>>({});
  const [replace, setReplace] = useState<Record<number, boolean>>({});
  const [results, setResults] = useState<Record<number, string>>({});
  const [busy, setBusy] = useState<string | null>(null);
  const [message, setMessage] = useState<{ kind: 'ok' | 'error'; text: string } | null>(null);

  const upload = async () => {
    if (!file) return;
    setBusy('アップロードしています…');
    setMessage(null);
    setTables(null);
    setResults({});
    try {
      const form = new FormData();
      form.append('fileName', file.name);
      form.append('uploadTime', toTokyoIso(Date.now()));
      form.append('contents', file, file.name);
      form.append('status', 'uploaded');
      const res = await api.post<DbUploadResult>('/system/dbupload/', form);
      setUploaded(res);
      const info = await api.get<TableInfo[]>('/system/dbinfo/', { file: res.path });
      const all: TableInfo[] = [];
      // keep positions as the server numbers them: missing tables leave gaps in parents/children
      const order = Object.keys(TABLE_NAMES);
      for (const t of info) all[order.indexOf(t.name)] = t;
      setTables(all);
      const c: Record<number, boolean> = {};
      const rp: Record<number, boolean> = {};
      all.forEach((t, i) => {
        if (!t) return;
        c[i] = t.count > 0;
        rp[i] = t.replace;
      });
      setChosen(c);
      setReplace(rp);
      history.reload();
      if (!info.length) setMessage({ kind: 'error', text: 'このファイルからは表を読み取れませんでした。Ve-Karo のデータベースファイルか確かめてください。' });
    } catch (e) {
      setMessage({ kind: 'error', text: errorMessage(e) });
    } finally {
      setBusy(null);
    }
  };

  const copy = async () => {
    if (!tables || !uploaded) return;
    const picked = Object.entries(chosen).filter(([, v]) => v).map(([k]) => Number(k));
    const full = withReplacedChildren(tables, picked, replace).filter((i) => tables[i]);
    const order = copyOrder(tables, full);
    setChosen(Object.fromEntries(full.map((i) => [i, true])));
    const out: Record<number, string> = {};
    setResults({});
    setMessage(null);
    for (const [n, i] of order.entries()) {
      setBusy(`コピーしています…（${n + 1}/${order.length}: ${TABLE_NAMES[tables[i].name] ?? tables[i].name}）`);
      try {
        const r = await api.get<CopyResult>('/system/tbmigrate/', { file: uploaded.path, table: tables[i].name, replace: replace[i] ? 'true' : 'false' });
        out[i] = r.result;
      } catch (e) {
        out[i] = `Error : ${errorMessage(e)}`;
      }
      setResults({ ...out });
    }
    setBusy(null);
    const failed = Object.values(out).filter((r) => r !== 'Complete').length;
    setMessage(failed ? { kind: 'error', text: `${failed}個の表でエラーがありました。結果の欄を確かめてください。` } : { kind: 'ok', text: 'すべての表をコピーしました' });
    void loadPerspectives();
  };

  return (
    <Card title="データベースの取り込み" class="span-6" id="card-db">
      <p class="muted small">別のパソコンや以前の Ve-Karo のデータベースファイル（db.sqlite3）から表ごとにデータを取り込みます。親の表から順にコピーします。</p>
      <div class="toolbar">
        <FileInput label="データベースファイル" file={file} onFile={setFile} />
        <button type="button" class="btn primary" disabled={!file || busy !== null} onClick={() => void upload()}>
          アップロード
        </button>
      </div>
      {busy && (
        <div class="progress" role="status">
          <span class="spinner" /> {busy}
        </div>
      )}
      {message && <Notice kind={message.kind}>{message.text}</Notice>}
      {tables && tables.some(Boolean) && (
        <>
          <table class="table compact" data-testid="db-tables">
            <thead>
              <tr>
                <th>コピー</th>
                <th>表</th>
                <th class="num">件数</th>
                <th>置き換え</th>
                <th>結果</th>
              </tr>
            </thead>
            <tbody>
              {tables.map((t, i) =>
                t ? (
                  <tr key={t.name}>
                    <td>
                      <input type="checkbox" aria-label={`${TABLE_NAMES[t.name]}をコピー`} checked={!!chosen[i]} onChange={() => setChosen({ ...chosen, [i]: !chosen[i] })} />
                    </td>
                    <td>{TABLE_NAMES[t.name] ?? t.name}</td>
                    <td class="num">{formatNumber(t.count)}</td>
                    <td>
                      <label class="check small">
                        <input type="checkbox" checked={!!replace[i]} disabled={t.name === 'activities.SystemSettings'} onChange={() => setReplace({ ...replace, [i]: !replace[i] })} /> 今のデータを消す
                      </label>
                    </td>
                    <td class="small">{results[i] === undefined ? '' : results[i] === 'Complete' ? <span class="ok-text">完了</span> : <span class="warn-text">{results[i]}</span>}</td>
                  </tr>
                ) : null,
              )}
            </tbody>
          </table>
          <div class="toolbar">
            <span class="muted small">「置き換え」にした親の表の子の表（カテゴリなど）も一緒にコピーされます。</span>
            <span class="spacer" />
            <button type="button" class="btn primary" disabled={busy !== null || !Object.values(chosen).some(Boolean)} onClick={() => void copy()}>
              選んだ表をコピー
            </button>
          </div>
        </>
      )}
      <h3 class="subhead">アップロードの履歴</h3>
      {history.loading ? (
        <Loading />
      ) : history.error ? (
        <ErrorBox message={history.error} onRetry={history.reload} />
      ) : !history.data || history.data.length === 0 ? (
        <p class="muted small">まだアップロードしたファイルはありません。</p>
      ) : (
        <table class="table compact" data-testid="db-history">
          <tbody>
            {[...history.data].reverse().map((h, i) => (
              <tr key={i}>
                <td class="ellipsis">{h.fileName}</td>
                <td class="nowrap">{dateTimeOf(h.uploadTime)}</td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
    </Card>
  );
}

function ResetCard() {
  const [armed, setArmed] = useState(false);
  const [typed, setTyped] = useState('');
  const [busy, setBusy] = useState(false);
  const [message, setMessage] = useState<{ kind: 'ok' | 'error'; text: string } | null>(null);
  const WORD = '初期化';
  const reset = async () => {
    setBusy(true);
    setMessage(null);
    try {
      await api.get('/system/init_db/');
      setMessage({ kind: 'ok', text: 'データベースを初期状態に戻しました' });
      setArmed(false);
      setTyped('');
      void loadPerspectives();
    } catch (e) {
      setMessage({ kind: 'error', text: errorMessage(e) });
    } finally {
      setBusy(false);
    }
  };
  return (
    <Card title="データベースの初期化" class="span-6 danger-card" id="card-reset">
      <p class="small">
        すべての記録、観点、カテゴリ、学習モデル、取り込みの履歴を消して、インストール直後の状態に戻します。<strong>元に戻せません。</strong>
      </p>
      {!armed ? (
        <button type="button" class="btn danger" onClick={() => setArmed(true)}>
          初期化する…
        </button>
      ) : (
        <div class="confirm">
          <label class="field">
            <span>
              確認のため「{WORD}」と入力してください
            </span>
            <input class="input" aria-label="確認の入力" value={typed} onInput={(e) => setTyped((e.target as HTMLInputElement).value)} />
          </label>
          <div class="toolbar">
            <button type="button" class="btn" onClick={() => { setArmed(false); setTyped(''); }}>
              やめる
            </button>
            <button type="button" class="btn danger" disabled={typed !== WORD || busy} onClick={() => void reset()}>
              すべて消して初期化
            </button>
          </div>
        </div>
      )}
      {message && <Notice kind={message.kind}>{message.text}</Notice>}
    </Card>
  );
}

