#!/usr/bin/env node
// Where the time of opening a view by its address goes: records a Chromium
// performance trace of one such opening (after one untimed opening, so the
// browser's cache and code cache are as a returning user's) and prints the
// renderer's main-thread tasks of 2 ms and more, each with what it spent its
// time on (script compiled or run, style, layout, paint), next to the
// page's own marks and the start and end of every request, all in ms from
// the navigation's start.
//
//   node bench/web/trace_web.mjs [PATH] [--empty-cache] [--out trace.json]
// PATH defaults to the busy day on /dashboard. Environment as for the
// browser tests: VK_BINARY, VK_RESOURCES, VK_WEB_DIR.

import { writeFileSync } from 'node:fs';
import { DAY, launchBrowser, openPage, startServer } from '../../tests/web/browser/harness.mjs';
import { seedHistory, seedPerspective } from '../../tests/web/browser/seed.mjs';
import { drawnAt } from './drawn.mjs';

const args = process.argv.slice(2);
const path = args.find((a) => a.startsWith('/')) ?? `/dashboard?date=${DAY}`;
const emptyCache = args.includes('--empty-cache');
const outAt = args.indexOf('--out');
const out = outAt >= 0 ? args[outAt + 1] : null;
const route = path.split('?')[0];

const CATEGORIES = ['devtools.timeline', 'v8.execute', 'disabled-by-default-devtools.timeline', 'blink.user_timing', 'loading', 'v8'];

/** The events of a trace run around `work`, read back from the browser. */
async function traced(cdp, work) {
  const events = [];
  cdp.on('Tracing.dataCollected', (e) => events.push(...e.value));
  const done = new Promise((ok) => cdp.once('Tracing.tracingComplete', ok));
  await cdp.send('Tracing.start', {
    transferMode: 'ReportEvents',
    traceConfig: { includedCategories: CATEGORIES },
  });
  await work();
  await cdp.send('Tracing.end');
  await done;
  return events;
}

/** What a script event is about: the script's file or the function run. */
function what(e) {
  const d = e.args?.data ?? e.args ?? {};
  const url = d.url ?? d.fileName ?? d.stackTrace?.[0]?.url ?? '';
  const file = url ? new URL(url, 'http://x').pathname.replace(/^\/static\//, '') : '';
  return [e.name, file, d.functionName].filter(Boolean).join(' ');
}

const server = await startServer();
const browser = await launchBrowser();
try {
  await seedHistory(server.base, {
    busyCount: 2000,
    from: '2024-04-01',
    to: '2024-05-31',
    perDay: 150,
  });
  const p = await seedPerspective(server.base);
  if (p !== null) await browser.context.addInitScript((id) => localStorage.setItem('ve-karo.perspective', String(id)), p);
  // once untimed: the server's caches, and the browser's for a returning user
  for (let i = 0; i < 2; i++) {
    const { page } = await openPage(browser.context, server.base + path);
    await drawnAt(page, route);
    await page.close();
  }
  const { page } = await openPage(browser.context, null);
  const cdp = await browser.context.newCDPSession(page);
  if (emptyCache) await cdp.send('Network.clearBrowserCache');
  let timing;
  const events = await traced(cdp, async () => {
    await page.goto(server.base + path);
    await drawnAt(page, route);
    timing = await page.evaluate(() => ({
      origin: performance.timeOrigin,
      marks: performance.getEntriesByType('mark').map((m) => ({ name: m.name, at: m.startTime })),
      resources: performance.getEntriesByType('resource').map((r) => ({
        name: new URL(r.name).pathname,
        start: r.startTime,
        end: r.responseEnd,
        size: r.transferSize,
      })),
      nav: performance.getEntriesByType('navigation').map((n) => ({
        response: n.responseEnd,
        dcl: n.domContentLoadedEventEnd,
      }))[0],
    }));
  });
  if (out) writeFileSync(out, JSON.stringify({ traceEvents: events }));

  // the renderer that drew the page: the one whose main thread ran the page's marks
  const mark = events.find((e) => e.name === 'view-drawn' && e.cat.includes('blink.user_timing'));
  const main = events.find((e) => e.name === 'thread_name' && e.args?.name === 'CrRendererMain' && (!mark || e.pid === mark.pid));
  const onMain = events.filter((e) => e.pid === main.pid && e.tid === main.tid && e.ph === 'X');
  // trace clock (µs) to page clock (ms): the navigation's start is the first "navigationStart"
  const navStart = events.find((e) => e.name === 'navigationStart' && e.pid === main.pid)?.ts ?? onMain[0].ts;
  const ms = (ts) => (ts - navStart) / 1000;
  const tasks = onMain.filter((e) => e.name === 'RunTask' || e.name === 'ThreadControllerImpl::RunTask').filter((t) => t.dur >= 2000 && t.ts >= navStart);
  const drawnMark = timing.marks.find((m) => m.name === 'view-drawn')?.at;

  console.log(`${path}${emptyCache ? ' (empty cache)' : ' (kept cache)'}: drawn at ${drawnMark?.toFixed(1)} ms`);
  console.log(`page answered ${timing.nav.response.toFixed(1)} ms, DOMContentLoaded ${timing.nav.dcl.toFixed(1)} ms`);
  console.log('\nrequests (start → end, bytes):');
  for (const r of timing.resources)
    console.log(`  ${r.start.toFixed(1).padStart(7)} → ${r.end.toFixed(1).padStart(7)}  ${String(r.size).padStart(7)}  ${r.name}`);
  console.log('\nmarks:');
  for (const m of timing.marks) console.log(`  ${m.at.toFixed(1).padStart(7)}  ${m.name}`);
  console.log('\nmain-thread tasks of 2 ms and more (start, length, what inside took 1 ms or more):');
  let busy = 0;
  for (const t of tasks) {
    if (drawnMark !== undefined && ms(t.ts) > drawnMark) break;
    busy += t.dur / 1000;
    const inside = onMain
      .filter((e) => e !== t && e.ts >= t.ts && e.ts + (e.dur ?? 0) <= t.ts + t.dur && (e.dur ?? 0) >= 1000)
      .filter((e) => !/RunTask|ThreadController|ScheduledAction|HandlePostMessage/.test(e.name))
      .slice(0, 8)
      .map((e) => `${what(e)} ${(e.dur / 1000).toFixed(1)}`);
    console.log(`  ${ms(t.ts).toFixed(1).padStart(7)}  ${(t.dur / 1000).toFixed(1).padStart(6)}  ${inside.join(' | ')}`);
  }
  console.log(`\nmain thread busy in tasks of 2 ms and more before the view was drawn: ${busy.toFixed(1)} ms`);
  await page.close();
} finally {
  await browser.close();
  await server.stop();
}
