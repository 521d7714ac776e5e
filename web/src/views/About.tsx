import { TableWrap } from '../components/TableWrap';
import { api } from '../api';
import { Card } from '../components/states';
import { useApi } from '../components/useApi';
import { formatNumber } from '../lib/format';
import type { DbExtent } from '../types';
import { Async, dateTimeOf } from './common';

declare const __APP_VERSION__: string;
declare const __LICENSES__: { name: string; version: string; license: string; file: string | null }[];

function Extent({ title, state }: { title: string; state: ReturnType<typeof useApi<DbExtent>> }) {
  return (
    <div class="extent">
      <h3 class="subhead">{title}</h3>
      <Async state={state}>
        {(e) =>
          e.count === 0 ? (
            <p class="muted">まだ記録はありません。</p>
          ) : (
            <dl class="facts">
              <dt>件数</dt>
              <dd data-testid="extent-count">{formatNumber(e.count)}件</dd>
              <dt>最初の記録</dt>
              <dd>{dateTimeOf(e.startTime)}</dd>
              <dt>最後の記録</dt>
              <dd>{dateTimeOf(e.endTime)}</dd>
            </dl>
          )
        }
      </Async>
    </div>
  );
}

// GET /api/ext/window_probe/: how the window watcher reads the window in front.
type WindowProbeState = {
  probe: string | null;
  message: string | null;
  input?: string | null;
  input_message?: string | null;
};

const probeLabels: Record<string, string> = {
  x11: 'X11（X サーバーの作業中ウィンドウ）',
  wlroots: 'Wayland（wlroots 系コンポジターの foreign-toplevel プロトコル）',
  gnome: 'Wayland（GNOME Shell の Ve-Karo 拡張機能）',
  kwin: 'Wayland（KWin スクリプト）',
  none: '記録できません',
};

// Where the key strokes, drags and scrolls (or only whether you are working) come from.
const inputLabels: Record<string, string> = {
  x11: 'X11 の RECORD 拡張（キー入力・ドラッグ・スクロールの回数）',
  evdev: '入力デバイス /dev/input（回数のみ。どのキーかは記録しません）',
  'ext-idle-notify-v1': 'コンポジターのアイドル通知 ext-idle-notify-v1（回数なし、操作の有無のみ）',
  org_kde_kwin_idle: 'コンポジターのアイドル通知 org_kde_kwin_idle（回数なし、操作の有無のみ）',
  'org.gnome.Mutter.IdleMonitor': 'GNOME のアイドル時間（回数なし、操作の有無のみ）',
  'org.freedesktop.ScreenSaver': 'セッションのアイドル時間（回数なし、操作の有無のみ）',
  none: '入力を読み取れません（3 分ごとに空白期間になります）',
};

function WindowProbe({ state }: { state: ReturnType<typeof useApi<WindowProbeState>> }) {
  return (
    <Async state={state}>
      {(s) =>
        s.probe === null ? (
          <p class="muted">ウィンドウの記録はまだ始まっていません。</p>
        ) : (
          <div data-testid="window-probe">
            <dl class="facts">
              <dt>読み取り方法</dt>
              <dd>{probeLabels[s.probe] ?? s.probe}</dd>
              {s.input ? (
                <>
                  <dt>入力の読み取り</dt>
                  <dd data-testid="input-source">{inputLabels[s.input] ?? s.input}</dd>
                </>
              ) : null}
            </dl>
            {s.probe === 'none' ? (
              <p>このデスクトップでは前面のウィンドウを読み取れないため、ウィンドウの記録は止まっています。次の案内に従ってください。</p>
            ) : null}
            {s.message ? <p class="muted small">{s.message}</p> : null}
            {s.input_message ? <p class="muted small">{s.input_message}</p> : null}
          </div>
        )
      }
    </Async>
  );
}

export function AboutView() {
  const activity = useApi('extent-activity', () => api.get<DbExtent>('/api/Activity/activity_db_info/0/'));
  const audio = useApi('extent-audio', () => api.get<DbExtent>('/api/Activity/activity_db_info/0/', { table: 'audio' }));
  const probe = useApi('window-probe', () => api.get<WindowProbeState>('/api/ext/window_probe/'));
  return (
    <div class="grid">
      <Card title="Ve-Karo" class="span-6" id="card-version">
        <div class="about-head">
          <img src="/static/logo.png" alt="" width="64" height="64" />
          <div>
            <div class="kpi-value">Ve-Karo</div>
            <div class="muted">バージョン {__APP_VERSION__}</div>
          </div>
        </div>
        <p>
          あなたがどのアプリやウィンドウで、どれだけ作業したかを自動で記録し、日・週・月・年のグラフやカテゴリ別の集計で振り返るためのアプリです。記録はこのパソコンの中だけに保存され、外部に送られることはありません。
        </p>
        <h3 class="subhead">データの保存場所</h3>
        <dl class="facts">
          <dt>macOS</dt>
          <dd>
            <code>~/Library/Application Support/Ve-Karo</code>
          </dd>
          <dt>Windows</dt>
          <dd>
            <code>%LOCALAPPDATA%\Ve-Karo</code>
          </dd>
          <dt>Linux</dt>
          <dd>
            <code>~/.ve-karo</code>
          </dd>
        </dl>
        <p class="muted small">
          データベースは <code>db.sqlite3</code>、音声の設定は <code>config/audio_settings.json</code>、ログは <code>logs</code>{' '}
          フォルダーにあります。表示の時刻はすべて日本時間（Asia/Tokyo）です。
        </p>
      </Card>
      <Card title="記録の範囲" class="span-6" id="card-extent">
        <Extent title="ウィンドウの記録" state={activity} />
        <Extent title="音声の記録" state={audio} />
      </Card>
      <Card title="ウィンドウの記録" class="span-12" id="card-window-probe">
        <WindowProbe state={probe} />
      </Card>
      <Card title="ライセンス" class="span-12" id="card-licenses">
        <p class="muted small">このダッシュボードには次のソフトウェアが含まれています。全文は各リンク先にあります。</p>
        <TableWrap>
          <table class="table compact">
            <thead>
              <tr>
                <th>名前</th>
                <th>バージョン</th>
                <th>ライセンス</th>
              </tr>
            </thead>
            <tbody>
              {__LICENSES__.map((l) => (
                <tr key={l.name}>
                  <td>{l.name}</td>
                  <td>{l.version}</td>
                  <td>{l.file ? <a href={`/static/licenses/${l.file}`}>{l.license}</a> : l.license}</td>
                </tr>
              ))}
            </tbody>
          </table>
        </TableWrap>
      </Card>
    </div>
  );
}
