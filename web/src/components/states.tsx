import { UNMATCHED } from './theme';
import { chartColor } from './options';
import type { ComponentChildren } from 'preact';
import { useLayoutEffect } from 'preact/hooks';
import { claimDrawn } from '../lib/drawn';
import { isUnreachableMessage, useConnection } from './ConnectionBanner';

/** A loading state; while one is shown, the view does not count as drawn. */
export function Loading({ text = '読み込んでいます…' }: { text?: string }) {
  useLayoutEffect(() => claimDrawn(), []);
  return (
    <div class="state state-loading" role="status">
      <span class="spinner" aria-hidden="true" />
      {text}
    </div>
  );
}

/**
 * A failed load. While the server cannot be reached the banner says so once
 * for the whole page, and each panel only waits: it loads again by itself.
 */
export function ErrorBox({ message, onRetry }: { message: string; onRetry?: () => void }) {
  const c = useConnection();
  if (c.down && isUnreachableMessage(message)) {
    return (
      <div class="state state-waiting" data-testid="waiting-for-server">
        <span class="spinner" aria-hidden="true" />
        <span>サーバーの応答を待っています</span>
      </div>
    );
  }
  return (
    <div class="state state-error" role="alert">
      <strong>読み込めませんでした</strong>
      <span>{message}</span>
      {onRetry && (
        <button type="button" class="btn small" onClick={onRetry}>
          再読み込み
        </button>
      )}
    </div>
  );
}

/** What a view shows when the period holds nothing, with the next step for a new user. */
export function Empty({ title = 'この期間の記録はありません', children }: { title?: string; children?: ComponentChildren }) {
  return (
    <div class="state state-empty">
      <strong>{title}</strong>
      <span>
        {children ??
          '記録が止まっていないときは、ウィンドウを切り替えるたびにここへデータが加わります。別の日付を選ぶか、しばらく作業してから開き直してください。'}
      </span>
    </div>
  );
}

export function Card({
  title,
  extra,
  children,
  class: cls,
  id,
}: {
  title: string;
  extra?: ComponentChildren;
  children: ComponentChildren;
  class?: string;
  id?: string;
}) {
  return (
    <section class={`card ${cls ?? ''}`} id={id}>
      <header class="card-head">
        <h2>{title}</h2>
        {extra && <div class="card-extra">{extra}</div>}
      </header>
      <div class="card-body">{children}</div>
    </section>
  );
}

export function Swatch({ color }: { color: string | null | undefined }) {
  return <span class="swatch" style={{ background: chartColor(color, UNMATCHED) }} aria-hidden="true" />;
}

export function Notice({ kind = 'info', children }: { kind?: 'info' | 'ok' | 'warn' | 'error'; children: ComponentChildren }) {
  return (
    <div class={`notice notice-${kind}`} role={kind === 'error' ? 'alert' : 'status'}>
      {children}
    </div>
  );
}

/** A file chooser whose texts are the page's own (the native one speaks the browser's language). */
export function FileInput({ label, accept, file, onFile }: { label: string; accept?: string; file: File | null; onFile: (f: File | null) => void }) {
  return (
    <label class="file-input">
      <input type="file" accept={accept} aria-label={label} onChange={(e) => onFile((e.target as HTMLInputElement).files?.[0] ?? null)} />
      <span class="btn">ファイルを選ぶ</span>
      <span class={`file-name ${file ? '' : 'muted'}`}>{file ? file.name : '選ばれていません'}</span>
    </label>
  );
}
