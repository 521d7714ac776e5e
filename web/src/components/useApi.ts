import { useCallback, useLayoutEffect, useRef, useState } from 'preact/hooks';
import { errorMessage } from '../api';

export interface Loaded<T> {
  data: T | null;
  error: string | null;
  loading: boolean;
  reload: () => void;
}

/**
 * Runs a load whenever its key changes and keeps the latest answer; an
 * answer that arrives after a newer request was made is dropped.
 * A null key means "nothing to load" (for example no perspective chosen).
 * The request leaves in the commit that shows the view, not a frame later,
 * so the loads of one view go out together and as early as they can.
 */
export function useApi<T>(key: string | null, load: () => Promise<T>): Loaded<T> {
  const [data, setData] = useState<T | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [loading, setLoading] = useState<boolean>(key !== null);
  const [tick, setTick] = useState(0);
  const seq = useRef(0);
  const loadRef = useRef(load);
  loadRef.current = load;

  useLayoutEffect(() => {
    const mine = ++seq.current;
    if (key === null) {
      setLoading(false);
      setData(null);
      setError(null);
      return;
    }
    setLoading(true);
    setError(null);
    loadRef
      .current()
      .then((d) => {
        if (mine !== seq.current) return;
        setData(d);
        setLoading(false);
      })
      .catch((e) => {
        if (mine !== seq.current) return;
        setError(errorMessage(e));
        setData(null);
        setLoading(false);
      });
  }, [key, tick]);

  const reload = useCallback(() => setTick((t) => t + 1), []);
  return { data, error, loading, reload };
}
