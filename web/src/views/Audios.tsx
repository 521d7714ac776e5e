import { TableWrap } from '../components/TableWrap';
import { useEffect, useState } from 'preact/hooks';
import { api } from '../api';
import { Card, Empty, Loading, ErrorBox, Notice } from '../components/states';
import { useAction } from '../components/useAction';
import { useApi } from '../components/useApi';
import { formatDuration } from '../lib/format';
import type { AudioActivity, AudioSettings } from '../types';
import { Async, clockOf, dateTimeOf, useRange } from './common';
import { useUnsaved } from '../lib/unsaved';

const SHOW_POLICIES = ['音声を前面に', 'ウィンドウを前面に', '表示しない'];

function pairText(app: string | null, title: string | null): string {
  if (!app && !title) return '（なし）';
  return `${app ?? ''}: ${title ?? ''}`;
}

function AudioRow({ a, onSaved, multiDay }: { a: AudioActivity; onSaved: (a: AudioActivity) => void; multiDay: boolean }) {
  const [app, setApp] = useState(a.another_app ?? '');
  const [title, setTitle] = useState(a.another_title ?? '');
  const { busy, error, run } = useAction();
  useEffect(() => {
    setApp(a.another_app ?? '');
    setTitle(a.another_title ?? '');
  }, [a.another_app, a.another_title]);
  useUnsaved(app !== (a.another_app ?? '') || title !== (a.another_title ?? ''));
  const save = (patch: Partial<AudioActivity>) =>
    run(async () => {
      onSaved(await api.patch<AudioActivity>(`/api/AudioActivity/UpdateActivity/${a.id}/`, patch));
    });
  const options: { n: number; text: string; disabled: boolean }[] = [
    { n: 0, text: pairText(a.start_app, a.start_title), disabled: false },
    { n: 1, text: pairText(a.longest_app, a.longest_title), disabled: !a.longest_app && !a.longest_title },
    { n: 2, text: pairText(a.another_app, a.another_title), disabled: !a.another_app && !a.another_title },
  ];
  const names = ['開始時のウィンドウ', '最も長く使ったウィンドウ', '自分で付けた名前'];
  const customChanged = app.trim() !== (a.another_app ?? '') || title.trim() !== (a.another_title ?? '');
  return (
    <tr data-testid="audio-row" class={a.show_policy === 2 ? 'dim' : ''}>
      <td class="nowrap">
        {multiDay ? dateTimeOf(a.start_time) : clockOf(a.start_time)}〜{clockOf(a.end_time)}
        <div class="muted small">{formatDuration(a.duration)}</div>
      </td>
      <td>
        <fieldset class="labels" disabled={busy}>
          <legend class="sr-only">名前の選び方</legend>
          {options.map((o) => (
            <label key={o.n} class={`radio ${o.disabled ? 'muted' : ''}`}>
              <input type="radio" name={`sel-${a.id}`} checked={a.selected === o.n} disabled={o.disabled} onChange={() => void save({ selected: o.n })} />
              <span class="small muted">{names[o.n]}</span> <span class="ellipsis label-text">{o.text}</span>
            </label>
          ))}
          <form
            class="inline-form"
            onSubmit={(e) => {
              e.preventDefault();
              void save({
                another_app: app.trim() || null,
                another_title: title.trim() || null,
                selected: app.trim() || title.trim() ? 2 : a.selected === 2 ? 0 : a.selected,
              });
            }}
          >
            <input
              class="input small"
              placeholder="アプリ（例: 会議）"
              aria-label="自分で付けるアプリ名"
              value={app}
              onInput={(e) => setApp((e.target as HTMLInputElement).value)}
            />
            <input
              class="input small grow"
              placeholder="タイトル（例: 週次定例）"
              aria-label="自分で付けるタイトル"
              value={title}
              onInput={(e) => setTitle((e.target as HTMLInputElement).value)}
            />
            <button type="submit" class="btn small" disabled={!customChanged}>
              名前を付ける
            </button>
          </form>
        </fieldset>
        {error && <Notice kind="error">{error}</Notice>}
      </td>
      <td>
        <select
          class="input"
          aria-label="重ね方"
          value={a.show_policy}
          disabled={busy}
          onChange={(e) => void save({ show_policy: Number((e.target as HTMLSelectElement).value) })}
        >
          {SHOW_POLICIES.map((n, i) => (
            <option key={i} value={i}>
              {n}
            </option>
          ))}
        </select>
      </td>
    </tr>
  );
}

export function AudiosView() {
  const r = useRange();
  const { start, end } = r.range;
  const list = useApi(r.key, () => api.get<AudioActivity[]>('/api/AudioActivity/Activity/', { start, end }));
  const [rows, setRows] = useState<AudioActivity[] | null>(null);
  useEffect(() => setRows(list.data), [list.data]);
  const total = (rows ?? []).reduce((t, a) => t + a.duration, 0);
  return (
    <div class="grid">
      <Card
        title="音声の記録"
        class="span-12"
        id="card-audios"
        extra={
          rows && rows.length > 0 ? (
            <span class="muted small">
              {rows.length}件・合計 {formatDuration(total)}
            </span>
          ) : undefined
        }
      >
        <p class="muted small">
          通話や会議、再生中のメディアなど、マイクやスピーカーが使われていた時間です。名前の選び方と、ウィンドウの記録との重ね方（上部の「音声」で「音声ごとの設定」を選んだときに使われます）を記録ごとに変えられます。
        </p>
        <Async state={list}>
          {() =>
            !rows || rows.length === 0 ? (
              <Empty title="この期間の音声の記録はありません">マイクやスピーカーが使われると、その時間が自動で記録されます。</Empty>
            ) : (
              <TableWrap>
                <table class="table" data-testid="audio-table">
                  <thead>
                    <tr>
                      <th>時間</th>
                      <th>名前</th>
                      <th>ウィンドウとの重ね方</th>
                    </tr>
                  </thead>
                  <tbody>
                    {rows.map((a) => (
                      <AudioRow
                        key={a.id}
                        a={a}
                        multiDay={r.kind !== 'day'}
                        onSaved={(x) => setRows(rows.map((y) => (y.id === x.id ? { ...y, ...x, start_time: y.start_time, end_time: y.end_time } : y)))}
                      />
                    ))}
                  </tbody>
                </table>
              </TableWrap>
            )
          }
        </Async>
      </Card>
      <AudioSettingsForm />
    </div>
  );
}

interface FieldDef {
  key: string;
  name: string;
  type: 'number' | 'integer' | 'text';
  hint?: string;
}

const AUDIO_FIELDS: FieldDef[] = [
  { key: 'Poll_time', name: '確認の間隔（秒）', type: 'number', hint: '音声が使われているかを確かめる間隔' },
  { key: 'Start_frame_threshold', name: '開始までの回数', type: 'integer', hint: '続けて使われていると判断するまでの確認回数' },
  { key: 'End_frame_threshold', name: '終了までの回数', type: 'integer' },
  { key: 'RETRY_INTERVAL', name: '再送の間隔（回）', type: 'integer', hint: '送れなかった記録を送り直すまでの確認回数' },
  { key: 'Silence_threshold', name: '無音のしきい値', type: 'integer' },
  { key: 'Loop_back_device', name: 'ループバック装置', type: 'text' },
  { key: 'Host_api', name: 'ホストAPI', type: 'text' },
  { key: 'FORMAT', name: 'サンプル形式', type: 'text' },
  { key: 'CHANNELS', name: 'チャンネル数', type: 'integer' },
  { key: 'RATE', name: 'サンプリング周波数', type: 'integer' },
  { key: 'CHUNK', name: 'バッファの大きさ', type: 'integer' },
];

function AudioSettingsForm() {
  const settings = useApi('audio-settings', () => api.get<AudioSettings>('/api/Activity/DaemonSettings/1/', { file: 'audio' }));
  // only what the user typed: the other fields show the stored values, so an
  // answer arriving (or arriving again) never takes back an edit
  const [edits, setEdits] = useState<Record<string, string>>({});
  const { busy, message, run } = useAction();
  const fromData = (d: AudioSettings) => Object.fromEntries(AUDIO_FIELDS.map((f) => [f.key, d[f.key] == null ? '' : String(d[f.key])]));
  const stored = settings.data ? fromData(settings.data) : null;
  const valueOf = (key: string) => edits[key] ?? stored?.[key] ?? '';
  const invalid = AUDIO_FIELDS.filter((f) => {
    const v = valueOf(f.key).trim();
    if (f.type === 'number') return v === '' || !Number.isFinite(Number(v)) || Number(v) <= 0;
    if (f.type === 'integer') return !/^\d+$/.test(v);
    return false;
  }).map((f) => f.key);
  const changed = stored ? AUDIO_FIELDS.filter((f) => valueOf(f.key) !== stored[f.key]) : [];
  useUnsaved(changed.length > 0);
  const save = () =>
    run(async () => {
      const body: Record<string, string | number> = {};
      for (const f of changed) body[f.key] = f.type === 'text' ? valueOf(f.key) : Number(valueOf(f.key));
      const saved = await api.patch<AudioSettings>('/api/Activity/DaemonSettings/1/', body, { file: 'audio' });
      // the saved values until the reload below brings them as stored ones
      setEdits(fromData(saved));
      settings.reload();
      return '保存しました。音声の記録は新しい設定で自動的に再開します。';
    });
  return (
    <Card title="音声の記録の設定" class="span-12" id="card-audio-settings">
      {settings.loading ? (
        <Loading />
      ) : settings.error ? (
        <ErrorBox message={settings.error} onRetry={settings.reload} />
      ) : (
        <form
          onSubmit={(e) => {
            e.preventDefault();
            void save();
          }}
        >
          <div class="form-grid">
            {AUDIO_FIELDS.map((f) => (
              <label key={f.key} class={`field ${invalid.includes(f.key) ? 'invalid' : ''}`}>
                <span>{f.name}</span>
                <input
                  class="input"
                  name={f.key}
                  inputMode={f.type === 'text' ? 'text' : 'decimal'}
                  value={valueOf(f.key)}
                  onInput={(e) => setEdits({ ...edits, [f.key]: (e.target as HTMLInputElement).value })}
                />
                {f.hint && <small class="muted">{f.hint}</small>}
              </label>
            ))}
          </div>
          <div class="toolbar">
            {invalid.length > 0 && <span class="warn-text small">数値の欄に正しい値を入れてください</span>}
            <span class="spacer" />
            <button type="submit" class="btn primary" disabled={busy || !changed.length || invalid.length > 0}>
              設定を保存
            </button>
          </div>
          {message && <Notice kind={message.kind}>{message.text}</Notice>}
        </form>
      )}
    </Card>
  );
}
