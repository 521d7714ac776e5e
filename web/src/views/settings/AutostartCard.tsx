import { useEffect, useState } from 'preact/hooks';
import { api, errorMessage } from '../../api';
import { Card, Notice } from '../../components/states';

interface AutostartState {
  enabled: boolean;
  location: string;
}

/** The switch that adds or removes the program's entry in the desktop's autostart. */
export function AutostartCard() {
  const [state, setState] = useState<AutostartState | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  useEffect(() => {
    api
      .get<AutostartState>('/api/ext/autostart/')
      .then(setState)
      .catch((e) => setError(errorMessage(e)));
  }, []);
  const change = async (enabled: boolean) => {
    setBusy(true);
    setError(null);
    try {
      setState(await api.put<AutostartState>('/api/ext/autostart/', { enabled }));
    } catch (e) {
      setError(errorMessage(e));
    } finally {
      setBusy(false);
    }
  };
  return (
    <Card title="ログイン時に起動" class="span-6" id="card-autostart">
      <label class="switch-row">
        <input
          type="checkbox"
          aria-label="ログイン時に Ve-Karo を起動する"
          checked={state?.enabled ?? false}
          disabled={state === null || busy}
          onChange={(e) => void change((e.target as HTMLInputElement).checked)}
        />
        <span>ログインしたときに Ve-Karo を自動で起動する</span>
      </label>
      <p class="small muted">
        オンにするとデスクトップの自動起動に登録し、オフにすると登録を外します。
        {state ? <span data-testid="autostart-location">登録先: {state.location}</span> : null}
      </p>
      {error && <Notice kind="error">{error}</Notice>}
    </Card>
  );
}
