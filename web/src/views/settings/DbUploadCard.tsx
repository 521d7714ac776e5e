import { TableWrap } from '../../components/TableWrap';
import { useState } from 'preact/hooks';
import { api, errorMessage } from '../../api';
import { Card, ErrorBox, FileInput, Loading, Notice } from '../../components/states';
import { useApi } from '../../components/useApi';
import { formatNumber } from '../../lib/format';
import { type TableInfo, copyOrder, withReplacedChildren } from '../../lib/tablecopy';
import { toTokyoIso } from '../../lib/tokyo';
import { loadPerspectives } from '../../store';
import type { CopyResult, DbUploadHistory, DbUploadResult } from '../../types';
import { dateTimeOf } from '../common';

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

/** Uploads another database file and copies the chosen tables from it, parents before children. */
export function DbUploadCard() {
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
    const picked = Object.entries(chosen)
      .filter(([, v]) => v)
      .map(([k]) => Number(k));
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
    setMessage(
      failed
        ? { kind: 'error', text: `${failed}個の表でエラーがありました。結果の欄を確かめてください。` }
        : { kind: 'ok', text: 'すべての表をコピーしました' },
    );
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
          <TableWrap>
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
                        <input
                          type="checkbox"
                          aria-label={`${TABLE_NAMES[t.name]}をコピー`}
                          checked={!!chosen[i]}
                          onChange={() => setChosen({ ...chosen, [i]: !chosen[i] })}
                        />
                      </td>
                      <td>{TABLE_NAMES[t.name] ?? t.name}</td>
                      <td class="num">{formatNumber(t.count)}</td>
                      <td>
                        <label class="check small">
                          <input
                            type="checkbox"
                            checked={!!replace[i]}
                            disabled={t.name === 'activities.SystemSettings'}
                            onChange={() => setReplace({ ...replace, [i]: !replace[i] })}
                          />{' '}
                          今のデータを消す
                        </label>
                      </td>
                      <td class="small">
                        {results[i] === undefined ? (
                          ''
                        ) : results[i] === 'Complete' ? (
                          <span class="ok-text">完了</span>
                        ) : (
                          <span class="warn-text">{results[i]}</span>
                        )}
                      </td>
                    </tr>
                  ) : null,
                )}
              </tbody>
            </table>
          </TableWrap>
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
        <TableWrap>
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
        </TableWrap>
      )}
    </Card>
  );
}
