import { useState } from 'preact/hooks';
import { api } from '../../api';
import { Card, Notice } from '../../components/states';
import { useAction } from '../../components/useAction';
import { loadPerspectives } from '../../store';

/** Returns the database to its installed state, once the user has typed the confirmation word. */
export function ResetCard() {
  const [armed, setArmed] = useState(false);
  const [typed, setTyped] = useState('');
  const { busy, message, run } = useAction();
  const WORD = '初期化';
  const reset = () =>
    run(async () => {
      await api.get('/system/init_db/');
      setArmed(false);
      setTyped('');
      void loadPerspectives();
      return 'データベースを初期状態に戻しました';
    });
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
            <span>確認のため「{WORD}」と入力してください</span>
            <input class="input" aria-label="確認の入力" value={typed} onInput={(e) => setTyped((e.target as HTMLInputElement).value)} />
          </label>
          <div class="toolbar">
            <button
              type="button"
              class="btn"
              onClick={() => {
                setArmed(false);
                setTyped('');
              }}
            >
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
