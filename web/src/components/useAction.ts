import { useState } from 'preact/hooks';
import { errorMessage } from '../api';

/** What became of an action, as shown under its buttons. */
export interface Outcome {
  kind: 'ok' | 'error';
  text: string;
}

/**
 * A user's action (a save, a registration, an upload) run one at a time:
 * `busy` while it runs, then its outcome: the text the action answers when
 * it succeeds (nothing shown when it answers nothing), the failure's message
 * when it fails. `run` answers whether the action succeeded.
 */
export function useAction() {
  const [busy, setBusy] = useState(false);
  const [message, setMessage] = useState<Outcome | null>(null);
  const run = async (what: () => Promise<string | void>): Promise<boolean> => {
    setBusy(true);
    setMessage(null);
    try {
      const text = await what();
      if (text) setMessage({ kind: 'ok', text });
      return true;
    } catch (e) {
      setMessage({ kind: 'error', text: errorMessage(e) });
      return false;
    } finally {
      setBusy(false);
    }
  };
  return { busy, message, error: message?.kind === 'error' ? message.text : null, run };
}
