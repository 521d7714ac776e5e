import { useEffect, useState } from 'preact/hooks';
import { api, errorMessage } from '../../api';
import { Card, ErrorBox, Notice } from '../../components/states';
import { POLICY_NAMES } from '../../lib/policy';
import { replaceSettings, useAppState } from '../../store';
import type { SystemSettings } from '../../types';
import { useUnsaved } from '../../lib/unsaved';

/** The dashboard's settings row: the audio policy and the three thresholds, saved together. */
export function SystemSettingsCard() {
  const s = useAppState();
  const [draft, setDraft] = useState<SystemSettings | null>(s.settings);
  const [message, setMessage] = useState<{ kind: 'ok' | 'error'; text: string } | null>(null);
  useEffect(() => setDraft(s.settings), [s.settings]);
  useUnsaved(draft !== null && s.settings !== null && JSON.stringify(draft) !== JSON.stringify(s.settings));
  const fields: { key: keyof SystemSettings; name: string }[] = [
    { key: 'duration_threshold', name: '時間のしきい値（秒）' },
    { key: 'strokes_threshold', name: '打鍵数のしきい値' },
    { key: 'distance_threshold', name: '移動距離のしきい値' },
  ];
  const save = async () => {
    if (!draft) return;
    setMessage(null);
    try {
      const body = {
        audio_activity_policy: draft.audio_activity_policy,
        duration_threshold: draft.duration_threshold,
        strokes_threshold: draft.strokes_threshold,
        distance_threshold: draft.distance_threshold,
      };
      const row = s.settings
        ? await api.patch<SystemSettings>(`/api/SystemSettings/${s.settings.id}/`, body)
        : await api.post<SystemSettings>('/api/SystemSettings/', body);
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
            <select
              class="input"
              name="audio_activity_policy"
              value={d.audio_activity_policy}
              onChange={(e) => setDraft({ ...d, audio_activity_policy: Number((e.target as HTMLSelectElement).value) })}
            >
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
                <input
                  class="input"
                  type="number"
                  min={0}
                  step={1}
                  value={d[f.key] as number}
                  onInput={(e) => setDraft({ ...d, [f.key]: Number((e.target as HTMLInputElement).value) })}
                />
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
