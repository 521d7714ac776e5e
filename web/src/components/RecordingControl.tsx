// The header's recording indicator: recording, paused with the time left, or
// not recording; with the pause choices and the resume button.

import { useEffect, useRef, useState } from 'preact/hooks';
import { api, errorMessage } from '../api';
import { PAUSE_CHOICES, type PauseLength, type RecordingState, secondsLeftAt, statusText } from '../lib/recording';

const PATH = '/api/ext/recording/';
// How often the state is read again: the tray may change it meanwhile.
const REFRESH_MS = 30_000;

export function RecordingControl() {
  const [state, setState] = useState<RecordingState | null>(null);
  const [readAt, setReadAt] = useState(0);
  const [now, setNow] = useState(Date.now());
  const [open, setOpen] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const box = useRef<HTMLDivElement>(null);

  const take = (s: RecordingState) => {
    setState(s);
    setReadAt(Date.now());
    setNow(Date.now());
    setError(null);
  };
  const load = () =>
    api
      .get<RecordingState>(PATH)
      .then(take)
      .catch((e) => setError(errorMessage(e)));

  useEffect(() => {
    void load();
    const timer = window.setInterval(() => void load(), REFRESH_MS);
    return () => window.clearInterval(timer);
  }, []);

  const left = state ? secondsLeftAt(state, readAt, now) : null;
  // A countdown each second while paused; the deadline passing reads the state again.
  useEffect(() => {
    if (left === null) return;
    if (left <= 0) {
      void load();
      return;
    }
    const t = window.setTimeout(() => setNow(Date.now()), 1000);
    return () => window.clearTimeout(t);
  }, [left, readAt]);

  useEffect(() => {
    if (!open) return;
    const close = (e: MouseEvent) => {
      if (box.current && !box.current.contains(e.target as Node)) setOpen(false);
    };
    document.addEventListener('click', close);
    return () => document.removeEventListener('click', close);
  }, [open]);

  const act = async (run: () => Promise<RecordingState>) => {
    setBusy(true);
    setOpen(false);
    try {
      take(await run());
    } catch (e) {
      setError(errorMessage(e));
    } finally {
      setBusy(false);
    }
  };
  const pause = (length: PauseLength) => act(() => api.post<RecordingState>(PATH, { length }));
  const resume = () => act(() => api.del<RecordingState>(PATH));

  const kind = state?.state ?? 'unknown';
  const paused = state?.paused_until != null;
  const text = error && !state ? '状態を読み込めません' : statusText(state, left);
  return (
    <div class="recording" ref={box} data-testid="recording-control" data-state={kind}>
      <span class={`recording-status recording-${kind}`} role="status" title={error ?? text}>
        <span class="recording-dot" aria-hidden="true" />
        <span class="recording-text">{text}</span>
      </span>
      {paused ? (
        <button type="button" class="btn small" disabled={busy} onClick={() => void resume()}>
          再開
        </button>
      ) : null}
      <button type="button" class="btn small" aria-haspopup="menu" aria-expanded={open} disabled={busy || !state} onClick={() => setOpen(!open)}>
        <span class="recording-icon" aria-hidden="true">
          ⏸
        </span>
        <span class="recording-text">{paused ? '延長・変更' : '一時停止'}</span>
      </button>
      {open ? (
        <div class="recording-menu" role="menu" aria-label="一時停止する長さ">
          {PAUSE_CHOICES.map((c) => (
            <button type="button" role="menuitem" key={c.length} class="recording-menu-item" onClick={() => void pause(c.length)}>
              {c.label}一時停止
            </button>
          ))}
        </div>
      ) : null}
    </div>
  );
}
