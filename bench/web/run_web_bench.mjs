#!/usr/bin/env node
// Times the dashboard in Chromium against the real server: from navigation
// to the view's "drawn" state (the dashboard sets data-drawn on its content
// element and records the performance mark "view-drawn" once all of the
// view's data has arrived and its charts have rendered), next to the slowest
// single API call of the same view (each call of the view replayed alone in
// the page, so the figure is the call's own time, not its wait behind the
// others). Goal: opened by its address, at most 1.5x the slowest call.
// Two navigations are timed: opening the view by its address (page, scripts
// and data; the browser's cache is kept, as for a user who has opened the
// dashboard before, and also emptied first) and reaching it from another
// view through the menu (data only).
//
//   node bench/web/run_web_bench.mjs [--reps N]
// Environment as for the browser tests: VK_BINARY, VK_RESOURCES, VK_WEB_DIR.

import { DAY, launchBrowser, openPage, startServer } from '../../tests/web/browser/harness.mjs';
import { seedHistory, seedPerspective } from '../../tests/web/browser/seed.mjs';

const reps = Number(process.argv[process.argv.indexOf('--reps') + 1]) || 5;
const GOAL = 1.5;

const SCENARIOS = [
  { name: '忙しい日（2,000件）/dashboard', path: `/dashboard?date=${DAY}` },
  { name: '1か月と観点 /month_graphs', path: `/month_graphs?date=${DAY}` },
  { name: '1か月と観点 /bar_graphs', path: `/bar_graphs?date=${DAY}&span=month` },
];

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

/** The time of the last "view-drawn" mark for `route` (ms from the navigation's start), or false. */
const DRAWN_AT = (route) => {
  const el = document.querySelector('main.content[data-drawn]');
  if (!el || el.getAttribute('data-drawn') !== route) return false;
  const marks = performance.getEntriesByName('view-drawn').filter((m) => m.detail === route);
  return marks.length ? marks[marks.length - 1].startTime : false;
};

/** What the marker promises, checked on the page: nothing loading, every chart drawn. */
const COMPLETE = () =>
  !document.querySelector('.state-loading') && [...document.querySelectorAll('.chart')].every((c) => c.hasAttribute('data-drawn'));

/** Replays the GET API calls of a view one by one in the page: the slowest and the sum. */
async function replayCalls(page, urls) {
  return page.evaluate(async (list) => {
    let slowest = { ms: 0, url: '' };
    let sum = 0;
    for (const url of list) {
      const t0 = performance.now();
      await (await fetch(url)).arrayBuffer();
      const ms = performance.now() - t0;
      sum += ms;
      if (ms > slowest.ms) slowest = { ms, url };
    }
    return { slowest, sum };
  }, urls);
}

/**
 * One measurement of a view: `load` opens it by address (page, scripts and
 * data), `inApp` reaches it from another view through the menu, as a user
 * moves around (data only; the page is already there).
 */
async function timeView(context, base, path, { cold }) {
  const { page } = await openPage(context, null);
  if (cold) {
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.clearBrowserCache');
    await cdp.detach();
  }
  const [route, query] = path.split('?');
  const calls = [];
  page.on('request', (r) => {
    if (new URL(r.url()).pathname.startsWith('/api/') && r.method() === 'GET') calls.push(r.url());
  });
  let bytes = 0;
  page.on('response', async (r) => {
    const len = Number((await r.allHeaders())['content-length'] ?? 0);
    if (new URL(r.url()).pathname.startsWith('/static/')) bytes += len;
  });
  await page.goto(base + path);
  const load = await (await page.waitForFunction(DRAWN_AT, route, { timeout: 120000, polling: 'raf' })).jsonValue();
  const complete = await page.evaluate(COMPLETE);
  const errors = await page.locator('.state-error').count();
  const viewCalls = [...calls];

  await page.goto(`${base}/about_this?${query}`);
  await page.waitForFunction(DRAWN_AT, '/about_this', { timeout: 60000 });
  await page.evaluate(`void (window.__clickedAt = new Promise((done) => {
    document.addEventListener('click', () => done(performance.now()), { capture: true, once: true });
  }))`);
  await page.click(`.sidebar a[href="${route}"]`);
  const clicked = await page.evaluate('window.__clickedAt');
  const drawn = await (await page.waitForFunction(DRAWN_AT, route, { timeout: 60000, polling: 'raf' })).jsonValue();
  const replay = await replayCalls(page, viewCalls);
  await page.close();
  return { load, inApp: drawn - clicked, ...replay, calls: viewCalls.length, errors, complete, bytes };
}

const server = await startServer();
try {
  process.stdout.write('seeding…\n');
  await seedHistory(server.base, { busyCount: 2000, from: '2024-04-01', to: '2024-05-31', perDay: 150 });
  const p = await seedPerspective(server.base);
  const browser = await launchBrowser();
  if (p !== null) await browser.context.addInitScript((id) => localStorage.setItem('ve-karo.perspective', String(id)), p);
  try {
    console.log(`times in ms, medians of ${reps}; "drawn" = the view's data-drawn marker (all data in, charts rendered)`);
    console.log(
      'view | by address, empty cache: drawn (ratio) | by address, kept cache: drawn (ratio) | from the menu: drawn (ratio) | slowest API call alone | sum of its API calls | API calls | script/style kB sent (empty cache) | goal',
    );
    for (const s of SCENARIOS) {
      await timeView(browser.context, server.base, s.path, { cold: true }); // warm the server's page cache once
      const cold = [];
      const warm = [];
      for (let i = 0; i < reps; i++) {
        cold.push(await timeView(browser.context, server.base, s.path, { cold: true }));
        warm.push(await timeView(browser.context, server.base, s.path, { cold: false }));
      }
      const all = [...cold, ...warm];
      if (all.some((r) => r.errors || !r.complete)) console.log(`  ${s.name}: some runs showed an error state or were not complete at the marker`);
      const slow = median(all.map((r) => r.slowest.ms));
      const sum = median(all.map((r) => r.sum));
      const coldLoad = median(cold.map((r) => r.load));
      const warmLoad = median(warm.map((r) => r.load));
      const inApp = median(all.map((r) => r.inApp));
      const slowUrl = new URL(all[0].slowest.url || server.base).pathname;
      const ratio = (x) => `${(x / slow).toFixed(2)}x`;
      const met = coldLoad / slow <= GOAL && warmLoad / slow <= GOAL;
      console.log(
        `${s.name} | ${coldLoad.toFixed(0)} (${ratio(coldLoad)}) | ${warmLoad.toFixed(0)} (${ratio(warmLoad)}) | ${inApp.toFixed(0)} (${ratio(inApp)}) | ${slow.toFixed(1)} (${slowUrl}) | ${sum.toFixed(1)} | ${all[0].calls} | ${(cold[0].bytes / 1024).toFixed(0)} | ${met ? 'met' : 'NOT met'} (${GOAL}x)`,
      );
    }
  } finally {
    await browser.close();
  }
} finally {
  await server.stop();
}
