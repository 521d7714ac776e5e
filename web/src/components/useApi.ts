import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';
import { ApiError, errorMessage } from '../api';
import { connectionState, onConnectionChange } from '../lib/connection';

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
 * A load that failed because the server could not be reached runs again
 * by itself once the server answers again.
 */
export function useApi<T>(key: string | null, load: () => Promise<T>): Loaded<T> {
  const [data, setData] = useState<T | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [loading, setLoading] = useState<boolean>(key !== null);
  const [tick, setTick] = useState(0);
  const seq = useRef(0);
  const unreachable = useRef(false);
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
    unreachable.current = false;
    loadRef
      .current()
      .then((d) => {
        if (mine !== seq.current) return;
        setData(d);
        setLoading(false);
      })
      .catch((e) => {
        if (mine !== seq.current) return;
        unreachable.current = e instanceof ApiError && e.unreachable;
        setError(errorMessage(e));
        setData(null);
        setLoading(false);
      });
  }, [key, tick]);

  useEffect(() => {
    let seen = connectionState().recoveries;
    return onConnectionChange(() => {
      const { recoveries } = connectionState();
      if (recoveries === seen) return;
      seen = recoveries;
      if (unreachable.current) setTick((t) => t + 1);
    });
  }, []);

  const reload = useCallback(() => setTick((t) => t + 1), []);
  return { data, error, loading, reload };
}
