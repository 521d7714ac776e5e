// A realistic history for the browser tests and the benchmark: working days
// of window records with lunch breaks and blank periods, audio stretches, and
// (where the server has the editors) a perspective with categories and rules;
// and the set-up the browser suites share around it.

import { after, before } from 'node:test';
import { call, launchBrowser, startServer } from './harness.mjs';

// Deterministic pseudo-random numbers, so every run draws the same pictures.
function rng(seed) {
  let s = seed >>> 0;
  return () => {
    s = (s * 1664525 + 1013904223) >>> 0;
    return s / 2 ** 32;
  };
}

const WORK = [
  ['Code', ['main.cpp — ve-karo', 'server.cpp — ve-karo', 'README.md — ve-karo', 'api_test.cpp — ve-karo'], 6],
  ['Google Chrome', ['Pull request #128 · レビュー', 'cppreference.com', '社内Wiki - 設計メモ', 'Stack Overflow - sqlite3 インデックス'], 4],
  ['Slack', ['#開発 - チャンネル', '#雑談', 'DM - 佐藤'], 2],
  ['Terminal', ['zsh — build', 'ssh staging'], 2],
  ['Microsoft Outlook', ['受信トレイ', '会議の招待: 週次定例'], 1],
  ['Microsoft Excel', ['見積もり_2024.xlsx', '工数集計.xlsx'], 1],
  ['Finder', ['ダウンロード'], 1],
];

function pick(r, list) {
  const total = list.reduce((t, x) => t + x[2], 0);
  let v = r() * total;
  for (const x of list) {
    v -= x[2];
    if (v < 0) return x;
  }
  return list[0];
}

const pad = (n, w = 2) => String(n).padStart(w, '0');

/** "2024-05-01 09:00:00.000000+0900" for a Tokyo wall-clock second count within a day. */
function stamp(day, seconds) {
  const h = Math.floor(seconds / 3600);
  const m = Math.floor((seconds % 3600) / 60);
  const s = Math.floor(seconds % 60);
  return `${day} ${pad(h)}:${pad(m)}:${pad(s)}.000000+0900`;
}

/**
 * Window records of one day from 09:00 to about 18:30, `count` of them
 * (roughly), with a lunch break and a few blank periods.
 */
export function dayRecords(day, count, seed) {
  const r = rng(seed);
  const records = [];
  const span = 9.5 * 3600 - 3600; // working seconds between 09:00 and 18:30 less lunch
  const mean = span / count;
  let t = 9 * 3600 + Math.floor(r() * 600);
  while (t < 18.5 * 3600 && records.length < count * 1.2) {
    if (t >= 12 * 3600 && t < 13 * 3600) t = 13 * 3600 + Math.floor(r() * 300);
    const [app, titles] = pick(r, WORK);
    const duration = Math.max(1, Math.round(mean * (0.2 + r() * 1.6)));
    const strokes = app === 'Code' || app === 'Terminal' ? Math.floor(duration * (0.5 + r())) : Math.floor(duration * r() * 0.3);
    if (r() < 0.03) {
      records.push({
        start_time: stamp(day, t),
        duration: 180 + Math.floor(r() * 300),
        distance_x: 0,
        distance_y: 0,
        strokes: 0,
        scrolls: 0,
        app: 'blank',
        title: 'blank',
      });
      t += 180 + Math.floor(r() * 300) + 1;
      continue;
    }
    records.push({
      start_time: stamp(day, t),
      duration,
      distance_x: Math.round(r() * 3000 * 10) / 10,
      distance_y: Math.round(r() * 2000 * 10) / 10,
      strokes,
      scrolls: Math.floor(r() * duration * 0.2),
      app,
      title: titles[Math.floor(r() * titles.length)],
    });
    // short gaps, now and then a pause of several minutes
    t += duration + (r() < 0.04 ? 240 + Math.floor(r() * 900) : Math.floor(r() * 20));
  }
  return records;
}

function workingDays(from, to) {
  const out = [];
  for (let d = new Date(`${from}T00:00:00Z`); d <= new Date(`${to}T00:00:00Z`); d.setUTCDate(d.getUTCDate() + 1)) {
    const wd = d.getUTCDay();
    if (wd !== 0 && wd !== 6) out.push(d.toISOString().slice(0, 10));
  }
  return out;
}

async function post(base, path, body, expected = 201) {
  const r = await call(base, 'POST', path, body);
  if (r.status !== expected) throw new Error(`POST ${path}: ${r.status} ${r.text.slice(0, 300)}`);
  return r.json;
}

/** Seeds the history: `busyCount` records on `day`, lighter days around it. */
export async function seedHistory(base, { day = '2024-05-01', busyCount = 400, from = '2024-04-01', to = '2024-05-31', perDay = 60 } = {}) {
  let seed = 7;
  for (const d of workingDays(from, to)) {
    const records = d === day ? dayRecords(d, busyCount, 1) : dayRecords(d, perDay, seed++);
    await post(base, '/api/Activity/bulk/', records);
  }
  // calls and meetings of the busy day
  const audio = [
    [10 * 3600, 10 * 3600 + 1800, 'Zoom', '週次定例'],
    [14 * 3600 + 600, 14 * 3600 + 2400, 'Microsoft Teams', '顧客との打ち合わせ'],
    [16 * 3600, 16 * 3600 + 420, 'Google Chrome', 'YouTube - 技術講演'],
  ];
  for (const [s, e, app, title] of audio) {
    await post(base, '/api/AudioActivity/CreateActivity/', {
      start_time: stamp(day, s),
      end_time: stamp(day, e),
      duration: e - s,
      start_app: app,
      start_title: title,
    });
  }
}

/**
 * A rule perspective "作業の種類" with categories, registered pairs and
 * keywords, when the server has the record endpoints for them. Answers the
 * perspective id, or null when the server cannot hold it yet.
 */
export async function seedPerspective(base) {
  const p = await call(base, 'POST', '/api/user_def/Perspective/', { name: '作業の種類', color: '#5b8def', use_def_color: true, index: 1 });
  if (p.status !== 201) return null;
  const cats = [
    ['開発', '#5b8def', ['Code', 'Terminal'], ['ve-karo']],
    ['調査・レビュー', '#36c2a4', [], ['レビュー', 'Stack Overflow', 'cppreference']],
    ['コミュニケーション', '#f2b84b', ['Slack', 'Microsoft Outlook'], ['会議', '定例']],
    ['事務', '#a17fe0', ['Microsoft Excel'], []],
  ];
  const ids = {};
  for (const [i, [name, color, , words]] of cats.entries()) {
    const c = await post(base, '/api/user_def/Category/', { perspective: p.json.id, name, color, index: i });
    ids[name] = c.id;
    if (words.length)
      await post(
        base,
        '/api/user_def/bulk_c_keywords/',
        words.map((w) => ({ category: c.id, word: w, positive: true })),
      );
  }
  await post(base, '/api/user_def/bulk_c_activity/', [
    { category: ids['コミュニケーション'], app: 'Slack', title: '#開発 - チャンネル' },
    { category: ids['開発'], app: 'Code', title: 'main.cpp — ve-karo' },
  ]);
  return p.json.id;
}

/**
 * The set-up of a browser suite: registers its `before` and `after` hooks,
 * which start a server, seed it (the history from `from` to `to` and, with
 * `perspective`, the rule perspective, then chosen in every page) and
 * launch one browser, and at the end close both. The answer's `server`,
 * `browser` and `perspective` are there once the suite's cases run.
 */
export function seededSuite({ from = '2024-04-22', to = '2024-05-10', perspective = true } = {}) {
  const suite = { server: null, browser: null, perspective: null };
  before(async () => {
    suite.server = await startServer();
    await seedHistory(suite.server.base, { from, to });
    if (perspective) suite.perspective = await seedPerspective(suite.server.base);
    suite.browser = await launchBrowser();
    if (suite.perspective !== null) {
      await suite.browser.context.addInitScript((id) => localStorage.setItem('ve-karo.perspective', String(id)), suite.perspective);
    }
  });
  after(async () => {
    await suite.browser?.close();
    await suite.server?.stop();
  });
  return suite;
}
