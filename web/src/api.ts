// The dashboard's only way to the server: JSON over fetch, with failures
// turned into one error type whose message is ready to show. Whether any
// answer came back at all is reported to the connection state.

import { UNREACHABLE, reportReachable, reportUnreachable } from './lib/connection';

export class ApiError extends Error {
  constructor(
    message: string,
    readonly status: number,
    readonly path: string,
  ) {
    super(message);
  }
  /** No answer came back: the server is not running or not reachable. */
  get unreachable(): boolean {
    return this.status === 0;
  }
  /** The server has no such endpoint (yet): an older or partial server. */
  get unavailable(): boolean {
    return this.status === 404 || this.status === 405;
  }
}

export type Params = Record<string, string | number | boolean | null | undefined>;

export function buildUrl(path: string, params?: Params): string {
  const q = new URLSearchParams();
  for (const [k, v] of Object.entries(params ?? {})) {
    if (v === null || v === undefined || v === '') continue;
    q.set(k, String(v));
  }
  const s = q.toString();
  return s ? `${path}?${s}` : path;
}

function describeValidation(body: unknown): string | null {
  const parts: string[] = [];
  const walk = (v: unknown, key?: string) => {
    if (Array.isArray(v)) {
      v.forEach((x) => walk(x, key));
    } else if (v && typeof v === 'object') {
      for (const [k, x] of Object.entries(v as Record<string, unknown>)) walk(x, k === 'non_field_errors' ? key : k);
    } else if (typeof v === 'string') {
      parts.push(key ? `${key}: ${v}` : v);
    }
  };
  walk(body);
  return parts.length ? parts.join(' / ') : null;
}

function messageFor(status: number, body: unknown, path: string): string {
  const detail = body && typeof body === 'object' && !Array.isArray(body) ? (body as { detail?: unknown }).detail : undefined;
  if (typeof detail === 'string' && status !== 404) return detail;
  switch (status) {
    case 400:
      return `入力内容に誤りがあります: ${describeValidation(body) ?? '詳細不明'}`;
    case 404:
      // a record path names a record that is gone; any other path is an endpoint this server lacks
      return /\/\d+\/$/.test(path) ? `見つかりません${typeof detail === 'string' ? `（${detail}）` : ''}` : 'この機能はまだサーバーで利用できません（404）';
    case 405:
      return 'この操作はサーバーで受け付けられていません（405）';
    case 423:
      return '操作できません。対象の観点を指定してください（423）';
    default:
      if (status >= 500) return `サーバーで処理に失敗しました（${status}）。期間や設定を見直してもう一度お試しください。`;
      return `サーバーがエラーを返しました（${status}）`;
  }
}

async function request<T>(method: string, path: string, params?: Params, body?: unknown): Promise<T> {
  const url = buildUrl(path, params);
  const init: RequestInit = { method, headers: { Accept: 'application/json' } };
  if (body instanceof FormData) {
    init.body = body;
  } else if (body !== undefined) {
    init.body = JSON.stringify(body);
    (init.headers as Record<string, string>)['Content-Type'] = 'application/json';
  }
  let res: Response;
  try {
    res = await fetch(url, init);
  } catch {
    reportUnreachable();
    throw new ApiError(UNREACHABLE, 0, path);
  }
  reportReachable();
  let text: string;
  try {
    text = await res.text();
  } catch {
    // the server went away in the middle of its answer
    reportUnreachable();
    throw new ApiError(UNREACHABLE, 0, path);
  }
  let parsed: unknown = undefined;
  if (text) {
    try {
      parsed = JSON.parse(text);
    } catch {
      parsed = undefined;
    }
  }
  if (!res.ok) throw new ApiError(messageFor(res.status, parsed, path), res.status, path);
  return parsed as T;
}

export const api = {
  get: <T>(path: string, params?: Params) => request<T>('GET', path, params),
  post: <T>(path: string, body?: unknown, params?: Params) => request<T>('POST', path, params, body),
  patch: <T>(path: string, body: unknown, params?: Params) => request<T>('PATCH', path, params, body),
  put: <T>(path: string, body: unknown, params?: Params) => request<T>('PUT', path, params, body),
  del: <T>(path: string, params?: Params) => request<T>('DELETE', path, params),
};

export function errorMessage(e: unknown): string {
  if (e instanceof ApiError) return e.message;
  if (e instanceof Error) return e.message;
  return String(e);
}
