// The privacy rules: which windows are kept out of the records, or stored
// without their titles, before anything is written; a rule can be tried on the
// recent records, previewed on the whole history and applied to it.

import { useState } from 'preact/hooks';
import { api, errorMessage } from '../api';
import { Card } from '../components/states';
import { useAction } from '../components/useAction';
import { useApi } from '../components/useApi';
import { formatDuration, formatNumber } from '../lib/format';
import { Async } from './common';

// /api/ext/privacy/rules/
export interface PrivacyRule {
  id: number;
  name: string;
  app_pattern: string;
  title_pattern: string;
  action: 'omit' | 'redact';
  replacement: string;
  enabled: boolean;
}

// /api/ext/privacy/test/, preview/ and apply/
export interface Coverage {
  activity_records: number;
  activity_seconds: number;
  audio_records: number;
  audio_seconds: number;
  /** Windows taken as covered because the pattern backtracked past the matcher's limits. */
  too_costly_windows: number;
  windows: { app: string; title: string; new_app: string; new_title: string; records: number; seconds: number }[];
}

type Draft = Omit<PrivacyRule, 'id'>;

const EMPTY: Draft = { name: '', app_pattern: '', title_pattern: '', action: 'redact', replacement: '非公開', enabled: true };

export const ACTION_NAMES: Record<PrivacyRule['action'], string> = {
  omit: '記録しない（空白の時間として残す）',
  redact: 'タイトルを伏せる',
};

type Outcome = { kind: 'test' | 'preview' | 'apply'; coverage: Coverage };

const OUTCOME_TITLES: Record<Outcome['kind'], string> = {
  test: '最近 7 日間の記録で試した結果',
  preview: 'これまでの記録のうち、このルールに当たるもの',
  apply: '過去の記録に適用しました',
};

function CoverageView({ outcome }: { outcome: Outcome }) {
  const c = outcome.coverage;
  return (
    <div class="privacy-outcome" data-testid={`privacy-result-${outcome.kind}`}>
      <h3 class="subhead">{OUTCOME_TITLES[outcome.kind]}</h3>
      <dl class="facts">
        <dt>ウィンドウの記録</dt>
        <dd data-testid="privacy-activity-count">
          {formatNumber(c.activity_records)}件（{formatDuration(c.activity_seconds)}）
        </dd>
        <dt>音声の記録</dt>
        <dd data-testid="privacy-audio-count">
          {formatNumber(c.audio_records)}件（{formatDuration(c.audio_seconds)}）
        </dd>
      </dl>
      {c.too_costly_windows > 0 ? (
        <p class="notice notice-warn" role="status" data-testid="privacy-too-costly">
          {formatNumber(c.too_costly_windows)}
          件のウィンドウでは、パターンの照合が長くかかりすぎるため途中で打ち切り、安全のためルールに当たるものとして扱いました。「(a+)+」のような繰り返しの入れ子を避けてパターンを書き直してください。
        </p>
      ) : null}
      {c.windows.length > 0 && outcome.kind !== 'apply' ? (
        <table class="table">
          <thead>
            <tr>
              <th>アプリケーション</th>
              <th>タイトル</th>
              <th>保存される内容</th>
              <th>件数</th>
              <th>時間</th>
            </tr>
          </thead>
          <tbody>
            {c.windows.map((w) => (
              <tr key={`${w.app}\u0000${w.title}`}>
                <td>{w.app}</td>
                <td>{w.title}</td>
                <td>{w.new_app === 'blank' && w.new_title === 'blank' ? '（空白の時間）' : `${w.new_app} / ${w.new_title}`}</td>
                <td>{formatNumber(w.records)}</td>
                <td>{formatDuration(w.seconds)}</td>
              </tr>
            ))}
          </tbody>
        </table>
      ) : null}
    </div>
  );
}

function RuleForm({ onAdded }: { onAdded: () => void }) {
  const [draft, setDraft] = useState<Draft>(EMPTY);
  const { busy, error, run: act } = useAction();
  const [outcome, setOutcome] = useState<Outcome | null>(null);
  const set = (patch: Partial<Draft>) => setDraft({ ...draft, ...patch });

  const run = (kind: 'test' | 'add') =>
    act(async () => {
      if (kind === 'test') {
        setOutcome({ kind: 'test', coverage: await api.post<Coverage>('/api/ext/privacy/test/', draft) });
      } else {
        await api.post<PrivacyRule>('/api/ext/privacy/rules/', draft);
        setDraft(EMPTY);
        setOutcome(null);
        onAdded();
      }
    });

  return (
    <form
      class="privacy-form"
      onSubmit={(e) => {
        e.preventDefault();
        void run('add');
      }}
    >
      <label>
        名前
        <input data-testid="privacy-name" value={draft.name} onInput={(e) => set({ name: e.currentTarget.value })} placeholder="例：銀行のサイト" />
      </label>
      <label>
        アプリケーションのパターン
        <input data-testid="privacy-app" value={draft.app_pattern} onInput={(e) => set({ app_pattern: e.currentTarget.value })} placeholder="例：keepassxc" />
      </label>
      <label>
        タイトルのパターン
        <input
          data-testid="privacy-title"
          value={draft.title_pattern}
          onInput={(e) => set({ title_pattern: e.currentTarget.value })}
          placeholder="例：ネットバンキング"
        />
      </label>
      <label>
        扱い
        <select data-testid="privacy-action" value={draft.action} onChange={(e) => set({ action: e.currentTarget.value as Draft['action'] })}>
          {(Object.keys(ACTION_NAMES) as Draft['action'][]).map((a) => (
            <option key={a} value={a}>
              {ACTION_NAMES[a]}
            </option>
          ))}
        </select>
      </label>
      <label>
        置き換える文字
        <input data-testid="privacy-replacement" value={draft.replacement} onInput={(e) => set({ replacement: e.currentTarget.value })} />
      </label>
      <p class="muted small">
        パターンはカテゴリのキーワードと同じ書き方（正規表現）で、文字列のどこかに当たれば一致します。大文字と小文字は区別します（区別しないときは先頭に (?i)
        を付けます）。両方を指定すると、両方に当たるウィンドウだけが対象です。
      </p>
      <div class="actions">
        <button type="button" data-testid="privacy-test" disabled={busy} onClick={() => void run('test')}>
          最近の記録で試す
        </button>
        <button type="submit" class="primary" data-testid="privacy-add" disabled={busy}>
          ルールを追加
        </button>
      </div>
      {error ? (
        <p class="error" role="alert" data-testid="privacy-error">
          {error}
        </p>
      ) : null}
      {outcome ? <CoverageView outcome={outcome} /> : null}
    </form>
  );
}

function RuleRow({ rule, onChanged, onOutcome }: { rule: PrivacyRule; onChanged: () => void; onOutcome: (o: Outcome | null, e?: string) => void }) {
  const [busy, setBusy] = useState<string | null>(null);
  const act = async (what: string, work: () => Promise<void>) => {
    setBusy(what);
    try {
      await work();
    } catch (e) {
      onOutcome(null, errorMessage(e));
    } finally {
      setBusy(null);
    }
  };
  const preview = () =>
    act('preview', async () => onOutcome({ kind: 'preview', coverage: await api.post<Coverage>('/api/ext/privacy/preview/', { id: rule.id }) }));
  const apply = () =>
    act('apply', async () => {
      const c = await api.post<Coverage>('/api/ext/privacy/preview/', { id: rule.id });
      const message =
        `ウィンドウの記録 ${formatNumber(c.activity_records)}件（${formatDuration(c.activity_seconds)}）と` +
        `音声の記録 ${formatNumber(c.audio_records)}件に「${rule.name || 'このルール'}」を適用します。` +
        '元のタイトルは復元できません。よろしいですか？';
      if (!window.confirm(message)) return;
      onOutcome({ kind: 'apply', coverage: await api.post<Coverage>('/api/ext/privacy/apply/', { id: rule.id }) });
    });
  return (
    <tr data-testid="privacy-rule">
      <td>{rule.name || '（名前なし）'}</td>
      <td>{rule.app_pattern || '（すべて）'}</td>
      <td>{rule.title_pattern || '（すべて）'}</td>
      <td>{rule.action === 'omit' ? '記録しない' : `タイトルを「${rule.replacement}」に`}</td>
      <td>
        <label class="switch">
          <input
            type="checkbox"
            checked={rule.enabled}
            disabled={busy !== null}
            onChange={(e) => {
              const enabled = e.currentTarget.checked;
              void act('toggle', async () => {
                await api.patch(`/api/ext/privacy/rules/${rule.id}/`, { enabled });
                onChanged();
              });
            }}
          />
          有効
        </label>
      </td>
      <td class="actions">
        <button type="button" data-testid="privacy-preview" disabled={busy !== null} onClick={() => void preview()}>
          過去の記録を確認
        </button>
        <button type="button" data-testid="privacy-apply" disabled={busy !== null} onClick={() => void apply()}>
          {busy === 'apply' ? '適用中…' : '過去の記録に適用'}
        </button>
        <button
          type="button"
          data-testid="privacy-delete"
          disabled={busy !== null}
          onClick={() =>
            void act('delete', async () => {
              if (!window.confirm('このルールを削除しますか？（保存済みの記録は変わりません）')) return;
              await api.del(`/api/ext/privacy/rules/${rule.id}/`);
              onChanged();
            })
          }
        >
          削除
        </button>
      </td>
    </tr>
  );
}

export function PrivacyView() {
  const rules = useApi('privacy-rules', () => api.get<PrivacyRule[]>('/api/ext/privacy/rules/'));
  const [outcome, setOutcome] = useState<Outcome | null>(null);
  const [error, setError] = useState<string | null>(null);
  return (
    <div class="grid">
      <Card title="プライバシーのルール" class="span-12" id="card-privacy-rules">
        <p class="muted small">
          ルールに当たるウィンドウは、保存する前に取り除かれるか、タイトルを伏せて保存されます。ウォッチャーの送信、一括送信、CSV
          の取り込み、テーブルのコピー、音声の記録のウィンドウ名のすべてに効きます。
        </p>
        <Async state={rules}>
          {(list) =>
            list.length === 0 ? (
              <p class="muted" data-testid="privacy-empty">
                ルールはまだありません。
              </p>
            ) : (
              <table class="table" data-testid="privacy-rules">
                <thead>
                  <tr>
                    <th>名前</th>
                    <th>アプリケーション</th>
                    <th>タイトル</th>
                    <th>扱い</th>
                    <th>状態</th>
                    <th />
                  </tr>
                </thead>
                <tbody>
                  {list.map((r) => (
                    <RuleRow
                      key={r.id}
                      rule={r}
                      onChanged={rules.reload}
                      onOutcome={(o, e) => {
                        setOutcome(o);
                        setError(e ?? null);
                      }}
                    />
                  ))}
                </tbody>
              </table>
            )
          }
        </Async>
        {error ? (
          <p class="error" role="alert" data-testid="privacy-rule-error">
            {error}
          </p>
        ) : null}
        {outcome ? <CoverageView outcome={outcome} /> : null}
      </Card>
      <Card title="ルールを追加" class="span-12" id="card-privacy-add">
        <RuleForm onAdded={rules.reload} />
      </Card>
    </div>
  );
}
