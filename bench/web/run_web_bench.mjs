#!/usr/bin/env node
// Times the dashboard in Chromium against the real server: from navigation
// to the last chart drawn, next to the slowest single API call of the same
// view (each call of the view replayed alone in the page, so the figure is
// the call's own time, not its wait behind the others). Goal: at most 1.5x.
// Two navigations are timed: opening the view by its address (page, scripts
// and data) and reaching it from another view through the menu (data only).
//
//   node bench/web/run_web_bench.mjs [--reps N]
// Environment as for the browser tests: VK_BINARY, VK_RESOURCES, VK_WEB_DIR.

import { DAY, launchBrowser, openPage, startServer } from '../../tests/web/browser/harness.mjs';
import { seedHistory, seedPerspective } from '../../tests/web/browser/seed.mjs';

const reps = Number(process.argv[process.argv.indexOf('--reps') + 1]) || 5;

const SCENARIOS = [
  { name: '忙しい日（2,000件）/dashboard', path: `/dashboard?date=${DAY}` },
  { name: '1か月と観点 /month_graphs', path: `/month_graphs?date=${DAY}` },
  { name: '1か月と観点 /bar_graphs', path: `/bar_graphs?date=${DAY}&span=month` },
];

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const READY = () =>
  !document.querySelector('.state-loading') &&
  document.querySelector('.content > *') &&
  [...document.querySelectorAll('.chart')].every((c) => c.hasAttribute('data-drawn'));

/** Replays the GET API calls of a view one by one in the page and answers the slowest. */
async function slowestCall(page, urls) {
  return page.evaluate(async (list) => {
    let slowest = { ms: 0, url: '' };
    for (const url of list) {
      const t0 = performance.now();
      await (await fetch(url)).arrayBuffer();
      const ms = performance.now() - t0;
      if (ms > slowest.ms) slowest = { ms, url };
    }
    return slowest;
  }, urls);
}

/**
 * One measurement of a view: `load` opens it by address (page, scripts and
 * data), `inApp` reaches it from another view through the menu, as a user
 * moves around (data only; the page is already there).
 */
async function timeView(context, base, path) {
  const { page } = await openPage(context, null);
  const calls = [];
  page.on('request', (r) => {
    if (new URL(r.url()).pathname.startsWith('/api/') && r.method() === 'GET') calls.push(r.url());
  });
  await page.goto(base + path);
  // performance.now() counts from the start of the navigation
  const load = await (await page.waitForFunction(`(${READY})() ? performance.now() : false`, null, { timeout: 120000, polling: 'raf' })).jsonValue();
  const errors = await page.locator('.state-error').count();
  const viewCalls = [...calls];

  const [route, query] = path.split('?');
  await page.goto(`${base}/about_this?${query}`);
  await page.waitForFunction(READY, null, { timeout: 60000 });
  // timed inside the page, from the click to the frame in which the view is complete
  await page.evaluate(`void (window.__inApp = new Promise((done) => {
    document.addEventListener('click', () => {
      const t0 = performance.now();
      const tick = () => ((${READY})() && location.pathname === ${JSON.stringify(route)} ? done(performance.now() - t0) : requestAnimationFrame(tick));
      requestAnimationFrame(tick);
    }, { capture: true, once: true });
  }))`);
  await page.click(`.sidebar a[href="${route}"]`);
  const inApp = await page.evaluate('window.__inApp');
  const slowest = await slowestCall(page, viewCalls);
  await page.close();
  return { load, inApp, slowest, calls: viewCalls.length, errors };
}

const server = await startServer();
try {
  process.stdout.write('seeding…\n');
  await seedHistory(server.base, { busyCount: 2000, from: '2024-04-01', to: '2024-05-31', perDay: 150 });
  const p = await seedPerspective(server.base);
  const browser = await launchBrowser();
  if (p !== null) await browser.context.addInitScript((id) => localStorage.setItem('ve-karo.perspective', String(id)), p);
  try {
    console.log(`view | opened by address: to last chart (ms) | from the menu: to last chart (ms) | slowest API call alone (ms) | ratio address / menu | API calls | error states   (medians of ${reps})`);
    for (const s of SCENARIOS) {
      await timeView(browser.context, server.base, s.path); // warm the caches once
      const runs = [];
      for (let i = 0; i < reps; i++) runs.push(await timeView(browser.context, server.base, s.path));
      const load = median(runs.map((r) => r.load));
      const inApp = median(runs.map((r) => r.inApp));
      const slow = median(runs.map((r) => r.slowest.ms));
      const slowUrl = new URL(runs[0].slowest.url || server.base).pathname;
      console.log(`${s.name} | ${load.toFixed(0)} | ${inApp.toFixed(0)} | ${slow.toFixed(1)} (${slowUrl}) | ${(load / slow).toFixed(1)}x / ${(inApp / slow).toFixed(1)}x | ${runs[0].calls} | ${runs[0].errors}`);
    }
  } finally {
    await browser.close();
  }
} finally {
  await server.stop();
}
