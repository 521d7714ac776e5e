import { useEffect, useState } from 'preact/hooks';
import { type ConnectionState, UNREACHABLE, connectionState, onConnectionChange, tryNow } from '../lib/connection';

/** The connection state, kept current. */
export function useConnection(): ConnectionState {
  const [s, set] = useState(connectionState());
  useEffect(() => {
    set(connectionState());
    return onConnectionChange(() => set(connectionState()));
  }, []);
  return s;
}

/** Seconds until `at`, counted down once a second while shown. */
function useCountdown(at: number | null): number | null {
  const [now, setNow] = useState(Date.now());
  useEffect(() => {
    if (at === null) return;
    const t = setInterval(() => setNow(Date.now()), 1000);
    return () => clearInterval(t);
  }, [at]);
  return at === null ? null : Math.max(0, Math.ceil((at - now) / 1000));
}

/** The one place that says the server cannot be reached, while it cannot. */
export function ConnectionBanner() {
  const c = useConnection();
  const left = useCountdown(c.down ? c.nextTry : null);
  const [trying, setTrying] = useState(false);
  if (!c.down) return null;
  return (
    <div class="banner" role="alert" data-testid="connection-banner">
      <strong>サーバーに接続できません</strong>
      <span>
        Ve-Karo が起動しているか確かめてください。自動で接続し直します{left !== null && left > 0 ? `（${left}秒後）` : ''}
        。接続できると表示は自動で更新されます。
      </span>
      <button
        type="button"
        class="btn small"
        disabled={trying}
        onClick={() => {
          setTrying(true);
          void tryNow().finally(() => setTrying(false));
        }}
      >
        今すぐ接続
      </button>
    </div>
  );
}

/** Whether an error message is the lack of a server, which the banner already tells. */
export function isUnreachableMessage(message: string): boolean {
  return message === UNREACHABLE;
}
