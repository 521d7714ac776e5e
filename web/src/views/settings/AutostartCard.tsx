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
  // the switch shows the state asked for while the server writes it
  const [pending, setPending] = useState<boolean | null>(null);
  useEffect(() => {
    api
      .get<AutostartState>('/api/ext/autostart/')
      .then(setState)
      .catch((e) => setError(errorMessage(e)));
  }, []);
  const change = async (enabled: boolean) => {
    setPending(enabled);
    setError(null);
    try {
      setState(await api.put<AutostartState>('/api/ext/autostart/', { enabled }));
    } catch (e) {
      setError(errorMessage(e));
    } finally {
      setPending(null);
    }
  };
  return (
    <Card title="ログイン時に起動" class="span-6" id="card-autostart">
      <label class="switch-row">
        <input
          type="checkbox"
          aria-label="ログイン時に Ve-Karo を起動する"
          checked={pending ?? state?.enabled ?? false}
          disabled={state === null || pending !== null}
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
