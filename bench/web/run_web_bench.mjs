#!/usr/bin/env node
// Times the dashboard in Chromium against the real server: from navigation
// to the view's "drawn" state (the dashboard sets data-drawn on its content
// element and records the performance mark "view-drawn" once all of the
// view's data has arrived and its charts have rendered), next to the slowest
// single API call of the same view (each call of the view replayed alone in
// the page, so the figure is the call's own time, not its wait behind the
// others). Goal: opened by its address, at most 1.5x the slowest call.
//
// Three kinds of opening are timed:
//  - by its address in a browser that is already running (a new tab), with
//    the browser's cache kept, as for a user who has opened the dashboard
//    before, and with it emptied first;
//  - from another view through the menu (data only);
//  - by its address in a browser started for it (a fresh profile: nothing
//    cached), the start of the browser reported apart.
// With --baseline the same is timed against another build in the same run,
// the two taking turns, and the ratios of this build to it are printed: on a
// shared machine only figures of one run compare.
//
//   node bench/web/run_web_bench.mjs [--reps N] [--baseline DIR] [--starts N]
// DIR is the build folder of the other version (its ve-karo and resources/);
// --starts is how many browser starts to time per view and build (default:
// as many as --reps). Environment as for the browser tests: VK_BINARY,
// VK_RESOURCES, VK_WEB_DIR.

import { DAY, launchBrowser, openPage, startServer } from '../../tests/web/browser/harness.mjs';
import { seedHistory, seedPerspective } from '../../tests/web/browser/seed.mjs';
import { drawnAt } from './drawn.mjs';

const option = (name) => {
  const at = process.argv.indexOf(name);
  return at >= 0 ? process.argv[at + 1] : undefined;
};
const reps = Number(option('--reps')) || 5;
const starts = Number(option('--starts')) || reps;
const baselineDir = option('--baseline');
const GOAL = 1.5;

const SCENARIOS = [
  { name: '忙しい日（2,000件）/dashboard', path: `/dashboard?date=${DAY}` },
  { name: '1か月と観点 /month_graphs', path: `/month_graphs?date=${DAY}` },
  {
    name: '1か月と観点 /bar_graphs',
    path: `/bar_graphs?date=${DAY}&span=month`,
  },
];

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

/** What the marker promises, checked on the page: nothing loading, every chart drawn. */
const COMPLETE = () => !document.querySelector('.state-loading') && [...document.querySelectorAll('.chart')].every((c) => c.hasAttribute('data-drawn'));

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
  const load = await drawnAt(page, route);
  const complete = await page.evaluate(COMPLETE);
  const errors = await page.locator('.state-error').count();
  const viewCalls = [...calls];

  await page.goto(`${base}/about_this?${query}`);
  await drawnAt(page, '/about_this', 60000);
  await page.evaluate(`void (window.__clickedAt = new Promise((done) => {
    document.addEventListener('click', () => done(performance.now()), { capture: true, once: true });
  }))`);
  await page.click(`.sidebar a[href="${route}"]`);
  const clicked = await page.evaluate('window.__clickedAt');
  const drawn = await drawnAt(page, route, 60000);
  const replay = await replayCalls(page, viewCalls);
  await page.close();
  return {
    load,
    inApp: drawn - clicked,
    ...replay,
    calls: viewCalls.length,
    errors,
    complete,
    bytes,
  };
}

/** A build's server, seeded with the same history as every other. */
async function seededServer(label, options) {
  const server = await startServer(options);
  await seedHistory(server.base, {
    busyCount: 2000,
    from: '2024-04-01',
    to: '2024-05-31',
    perDay: 150,
  });
  return { label, server, perspective: await seedPerspective(server.base) };
}

/** A browser for `build`: the view's perspective is chosen as a returning user left it. */
async function browserFor(build) {
  const browser = await launchBrowser();
  if (build.perspective !== null) await browser.context.addInitScript((id) => localStorage.setItem('ve-karo.perspective', String(id)), build.perspective);
  return browser;
}

/**
 * Opening the view in a browser started for it: from the start of the
 * browser to its first page, and from that page's navigation to the view drawn.
 */
async function timeBrowserStart(build, path) {
  const t0 = performance.now();
  const browser = await browserFor(build);
  try {
    const page = await browser.context.newPage();
    const launched = performance.now() - t0;
    const route = path.split('?')[0];
    await page.goto(build.server.base + path);
    const load = await drawnAt(page, route);
    const total = performance.now() - t0;
    return { launched, load, total };
  } finally {
    await browser.close();
  }
}

/** One build's figures for a view, as a line of the table. */
function summary(s, build, cold, warm) {
  const all = [...cold, ...warm];
  if (all.some((r) => r.errors || !r.complete)) console.log(`  ${s.name} (${build.label}): some runs showed an error state or were not complete at the marker`);
  const slow = median(all.map((r) => r.slowest.ms));
  const sum = median(all.map((r) => r.sum));
  const coldLoad = median(cold.map((r) => r.load));
  const warmLoad = median(warm.map((r) => r.load));
  const inApp = median(all.map((r) => r.inApp));
  const slowUrl = new URL(all[0].slowest.url || build.server.base).pathname;
  const ratio = (x) => `${(x / slow).toFixed(2)}x`;
  const met = coldLoad / slow <= GOAL && warmLoad / slow <= GOAL;
  console.log(
    `${s.name} [${build.label}] | ${coldLoad.toFixed(0)} (${ratio(coldLoad)}) | ${warmLoad.toFixed(0)} (${ratio(warmLoad)}) | ${inApp.toFixed(0)} (${ratio(inApp)}) | ${slow.toFixed(1)} (${slowUrl}) | ${sum.toFixed(1)} | ${all[0].calls} | ${(cold[0].bytes / 1024).toFixed(0)} | ${met ? 'met' : 'NOT met'} (${GOAL}x)`,
  );
  return { coldLoad, warmLoad, inApp, slow };
}

const builds = [await seededServer('this build', {})];
try {
  if (baselineDir)
    builds.push(
      await seededServer('baseline', {
        binary: `${baselineDir}/ve-karo`,
        resources: `${baselineDir}/resources`,
      }),
    );
  const browsers = [];
  for (const b of builds) browsers.push(await browserFor(b));
  const figures = [];
  try {
    console.log(`times in ms, medians of ${reps}; "drawn" = the view's data-drawn marker (all data in, charts rendered)`);
    console.log('opened in a running browser (a new tab), by address or from the menu:');
    console.log(
      'view [build] | by address, empty cache: drawn (ratio) | by address, kept cache: drawn (ratio) | from the menu: drawn (ratio) | slowest API call alone | sum of its API calls | API calls | script/style kB sent (empty cache) | goal',
    );
    for (const s of SCENARIOS) {
      // warm the server's page cache once
      for (let b = 0; b < builds.length; b++)
        await timeView(browsers[b].context, builds[b].server.base, s.path, {
          cold: true,
        });
      const runs = builds.map(() => ({ cold: [], warm: [] }));
      for (let i = 0; i < reps; i++) {
        // the builds take turns, each going first every other time
        const order = builds.map((_, b) => b);
        if (i % 2) order.reverse();
        for (const b of order) {
          runs[b].cold.push(
            await timeView(browsers[b].context, builds[b].server.base, s.path, {
              cold: true,
            }),
          );
          runs[b].warm.push(
            await timeView(browsers[b].context, builds[b].server.base, s.path, {
              cold: false,
            }),
          );
        }
      }
      const f = builds.map((b, n) => summary(s, b, runs[n].cold, runs[n].warm));
      figures.push(f);
      if (f.length > 1) {
        const r = (k) => `${(f[0][k] / f[1][k]).toFixed(2)}x`;
        console.log(`${s.name} [this build / baseline] | ${r('coldLoad')} | ${r('warmLoad')} | ${r('inApp')} | ${r('slow')} | | | |`);
      }
    }
  } finally {
    for (const b of browsers) await b.close();
  }

  console.log(`\nopened by address in a browser started for it (fresh profile, nothing cached), medians of ${starts}:`);
  console.log(
    'view [build] | browser start to its first tab | navigation to drawn (ratio to slowest call) | browser start to drawn | by address in the running browser, kept cache',
  );
  for (const [n, s] of SCENARIOS.entries()) {
    const runs = builds.map(() => []);
    for (let i = 0; i < starts; i++) {
      const order = builds.map((_, b) => b);
      if (i % 2) order.reverse();
      for (const b of order) runs[b].push(await timeBrowserStart(builds[b], s.path));
    }
    const lines = builds.map((b, k) => {
      const launched = median(runs[k].map((r) => r.launched));
      const load = median(runs[k].map((r) => r.load));
      const total = median(runs[k].map((r) => r.total));
      const { slow, warmLoad } = figures[n][k];
      console.log(
        `${s.name} [${b.label}] | ${launched.toFixed(0)} | ${load.toFixed(0)} (${(load / slow).toFixed(2)}x) | ${total.toFixed(0)} | ${warmLoad.toFixed(0)} (${(warmLoad / slow).toFixed(2)}x)`,
      );
      return { launched, load, total };
    });
    if (lines.length > 1) {
      const r = (k) => `${(lines[0][k] / lines[1][k]).toFixed(2)}x`;
      console.log(`${s.name} [this build / baseline] | ${r('launched')} | ${r('load')} | ${r('total')} |`);
    }
  }
} finally {
  for (const b of builds) await b.server.stop();
}
