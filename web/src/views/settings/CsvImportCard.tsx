import { TableWrap } from '../../components/TableWrap';
import { useEffect, useState } from 'preact/hooks';
import { api, errorMessage } from '../../api';
import { Card, ErrorBox, FileInput, Loading, Notice } from '../../components/states';
import { useAction } from '../../components/useAction';
import { useApi } from '../../components/useApi';
import { CsvScanError, type CsvKind, scanActivityCsv } from '../../lib/csv';
import { formatNumber } from '../../lib/format';
import { formatDateTime, toTokyoIso } from '../../lib/tokyo';
import type { FileHistory } from '../../types';
import { dateTimeOf } from '../common';

/** Imports a CSV file of window or audio records, after scanning it here for its extent, and lists past imports. */
export function CsvImportCard() {
  const history = useApi('file-history', () => api.get<FileHistory[]>('/api/Activity/file_upload/'));
  const [kind, setKind] = useState<CsvKind>('activity');
  const [file, setFile] = useState<File | null>(null);
  const [scan, setScan] = useState<{ startTime: number; endTime: number; dataCount: number } | null>(null);
  const [scanError, setScanError] = useState<string | null>(null);
  const { busy, message, run } = useAction();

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
    await run(async () => {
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
        setFile(null);
        return `${file.name} を取り込みました`;
      } finally {
        // what was taken in before a failure shows in the history too
        history.reload();
      }
    });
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
        <TableWrap>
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
        </TableWrap>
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
