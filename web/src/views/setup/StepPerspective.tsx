// Step 1 of the guide: naming the perspective.

import { useEffect, useRef, useState } from 'preact/hooks';
import { api } from '../../api';
import { PALETTE } from '../../components/theme';
import { Notice } from '../../components/states';
import { useAction } from '../../components/useAction';
import { type GuideProgress } from '../../lib/guide';
import { useUnsaved } from '../../lib/unsaved';
import { loadPerspectives, useAppState } from '../../store';
import type { EditorItem } from '../../types';

const PERSPECTIVE_EXAMPLES = ['案件別', '作業の種類', '顧客別'];

export function StepPerspective({ progress, onDone }: { progress: GuideProgress; onDone: (id: number) => void }) {
  const s = useAppState();
  const made = s.perspectives?.find((p) => p.id === progress.perspectiveId) ?? null;
  const [name, setName] = useState(made?.name ?? '');
  const { busy, error, run } = useAction();
  const input = useRef<HTMLInputElement>(null);
  // the one thing this step asks for
  useEffect(() => input.current?.focus(), []);
  useUnsaved(name.trim() !== '' && name.trim() !== (made?.name ?? ''));
  const save = async () => {
    const n = name.trim();
    if (!n) return;
    await run(async () => {
      const list = s.perspectives ?? [];
      const index = made ? list.findIndex((p) => p.id === made.id) : list.length;
      const color = made?.color ?? PALETTE[list.length % PALETTE.length];
      const answer = await api.post<EditorItem[]>('/api/user_def/perspective_editor/', [{ index, id: made?.id ?? 0, name: n, color, delete_flag: false }]);
      await loadPerspectives();
      onDone(answer[0].id);
    });
  };
  return (
    <form
      onSubmit={(e) => {
        e.preventDefault();
        void save();
      }}
    >
      <p>観点は作業を分ける見方です。たとえば「案件別」なら案件ごとに、「作業の種類」なら開発・会議・事務のように時間を分けます。</p>
      <label class="field">
        <span>観点の名前</span>
        <input
          class="input"
          ref={input}
          value={name}
          maxLength={100}
          required
          placeholder="例: 案件別"
          onInput={(e) => setName((e.target as HTMLInputElement).value)}
        />
      </label>
      <div class="tags" role="group" aria-label="名前の例">
        {PERSPECTIVE_EXAMPLES.map((x) => (
          <button
            type="button"
            key={x}
            class="tag tag-candidate"
            onClick={() => {
              setName(x);
              input.current?.focus();
            }}
          >
            {x}
          </button>
        ))}
      </div>
      {error && <Notice kind="error">{error}</Notice>}
      <div class="toolbar">
        <span class="spacer" />
        <button type="submit" class="btn primary" disabled={busy || !name.trim()}>
          {made ? '保存して次へ' : '作成して次へ'}
        </button>
      </div>
    </form>
  );
}
