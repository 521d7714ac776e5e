// Every page route of the dashboard against the real server with a seeded
// history: it loads without script errors, console errors or failed
// requests, and shows its main chart or table. The endpoints the routes use
// are asked first, and any that does not answer fails the suite.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { DAY, expectEndpoints, launchBrowser, openPage, screenshot, settle, startServer, unexpectedProblems } from './harness.mjs';
import { seedHistory, seedPerspective } from './seed.mjs';

const ROUTES = [
  // path, query, name, selector of the main content, endpoints it uses
  ['/', '', 'root', '#card-hours .chart[data-drawn]', ['by_hour']],
  ['/dashboard', '', 'dashboard', '#card-timeline .chart[data-drawn]', ['working_time_chart', 'by_hour', 'merged_event']],
  ['/date_graphs', '', 'date_graphs', '#card-period .chart[data-drawn]', ['periodical']],
  ['/week_graphs', '', 'week_graphs', '#card-period .chart[data-drawn]', ['periodical']],
  ['/month_graphs', '', 'month_graphs', '#card-period .chart[data-drawn]', ['periodical']],
  ['/year_graphs', '', 'year_graphs', '#card-period .chart[data-drawn]', ['periodical']],
  ['/month_calendar', '', 'month_calendar', '#card-calendar .chart[data-drawn]', ['periodical']],
  ['/year_calendar', '', 'year_calendar', '#card-calendar .chart[data-drawn]', ['periodical']],
  ['/all_graphs', '', 'all_graphs', '#card-year .chart[data-drawn]', ['periodical']],
  ['/bar_graphs', '&span=month', 'bar_graphs', '#card-bars .chart[data-drawn]', ['perspectives', 'sort_out_by_categories']],
  ['/categorize', '', 'categorize', '[data-testid=categorize-table]', ['perspectives', 'categorized_event', 'categories']],
  ['/multi_categorize', '&span=month', 'multi_categorize', '[data-testid=multi-table]', ['perspectives', 'sort_out_by_multi_categories']],
  ['/setup', '', 'setup', '[data-testid=guide-step]', ['perspectives']],
  ['/editor', '', 'editor', '[data-testid=perspective-editor] li', ['perspectives', 'nested_perspective']],
  ['/audios', '', 'audios', '[data-testid=audio-table]', ['audio_list', 'audio_settings']],
  ['/privacy', '', 'privacy', '#card-privacy-add form', ['privacy_rules']],
  ['/settings', '', 'settings', '#card-system-settings form', ['system_settings']],
  ['/about_this', '', 'about_this', '[data-testid=extent-count]', ['db_info']],
];

let server;
let browser;

before(async () => {
  server = await startServer();
  await seedHistory(server.base);
  const p = await seedPerspective(server.base);
  await expectEndpoints(server.base);
  browser = await launchBrowser();
  if (p !== null) {
    await browser.context.addInitScript((id) => localStorage.setItem('ve-karo.perspective', String(id)), p);
  }
});

after(async () => {
  await browser?.close();
  await server?.stop();
});

describe('page routes', () => {
  for (const [path, query, name, main] of ROUTES) {
    test(`${path} loads without errors and shows its content`, async () => {
      const { page, problems } = await openPage(browser.context, `${server.base}${path}?date=${DAY}${query}`);
      try {
        await settle(page);
        await screenshot(page, name);
        const bad = unexpectedProblems(problems);
        assert.deepEqual(bad, { pageErrors: [], consoleErrors: [], failed: [] }, `problems on ${path}`);
        assert.equal(await page.locator('.layout .sidebar').count(), 1);
        await page.locator(main).first().waitFor({ state: 'visible', timeout: 10000 });
      } finally {
        await page.close();
      }
    });
  }
});

describe('shell', () => {
  test('navigation between views keeps the page (no reload) and the date', async () => {
    const { page, problems } = await openPage(browser.context, `${server.base}/audios?date=${DAY}`);
    try {
      await settle(page);
      await page.evaluate(() => (window.__kept = true));
      await page.click('.sidebar a[href="/about_this"]');
      await page.waitForURL(/\/about_this\?date=2024-05-01$/);
      await settle(page);
      assert.equal(await page.evaluate(() => window.__kept), true);
      assert.equal(await page.locator('h1.page-title').textContent(), 'このアプリについて');
      await page.goBack();
      await page.waitForURL(/\/audios/);
      await page.locator('[data-testid=audio-table]').waitFor();
      assert.equal(await page.evaluate(() => window.__kept), true);
      assert.deepEqual(unexpectedProblems(problems).pageErrors, []);
    } finally {
      await page.close();
    }
  });

  test('previous, next and today move the period in Tokyo time', async () => {
    const { page } = await openPage(browser.context, `${server.base}/audios?date=${DAY}`);
    try {
      const label = page.getByTestId('period-label');
      assert.equal(await label.textContent(), '2024年5月1日(水)');
      await page.getByRole('button', { name: '前の日' }).click();
      assert.equal(await label.textContent(), '2024年4月30日(火)');
      await page.getByRole('button', { name: '週', exact: true }).click();
      assert.equal(await label.textContent(), '2024年4月28日〜5月4日');
      await page.getByRole('button', { name: '次の週' }).click();
      assert.match(page.url(), /date=2024-05-07&span=week/);
      await page.getByRole('button', { name: '今日' }).click();
      // the browser runs in New York; "today" is still the date in Tokyo
      const tokyoToday = new Date(Date.now() + 9 * 3600e3).toISOString().slice(0, 10);
      assert.ok(!page.url().includes('date=') || page.url().includes(`date=${tokyoToday}`));
    } finally {
      await page.close();
    }
  });

  test('times on the page are Tokyo times although the browser runs in New York', async () => {
    const { page } = await openPage(browser.context, `${server.base}/audios?date=${DAY}`);
    try {
      await page.locator('[data-testid=audio-row]').first().waitFor();
      // the first call of the seeded day runs from 10:00 to 10:30 Tokyo time
      assert.match(await page.locator('[data-testid=audio-row] td').first().textContent(), /^10:00〜10:30/);
    } finally {
      await page.close();
    }
  });
});

describe('loading', () => {
  /** Opens `path` and collects the URLs it asks for, with the order of API requests and answers. */
  async function openRecording(path) {
    const { page, problems } = await openPage(browser.context, null);
    const urls = [];
    const events = [];
    page.on('request', (r) => {
      urls.push(new URL(r.url()).pathname);
      if (new URL(r.url()).pathname.startsWith('/api/Activity/')) events.push('sent');
    });
    page.on('requestfinished', (r) => {
      if (new URL(r.url()).pathname.startsWith('/api/Activity/')) events.push('answered');
    });
    await page.goto(`${server.base}${path}`);
    return { page, problems, urls, events };
  }

  const drawnAs = (route) => `main.content[data-drawn="${route}"]`;

  test('a view is marked drawn only once its data is in and its charts have drawn', async () => {
    const { page, events } = await openRecording(`/dashboard?date=${DAY}`);
    try {
      await page.locator(drawnAs('/dashboard')).waitFor({ timeout: 30000 });
      const state = await page.evaluate(() => ({
        loading: document.querySelectorAll('.state-loading').length,
        charts: document.querySelectorAll('.chart').length,
        undrawn: document.querySelectorAll('.chart:not([data-drawn])').length,
        marks: performance.getEntriesByName('view-drawn').map((m) => m.detail),
      }));
      assert.deepEqual(state, { loading: 0, charts: 4, undrawn: 0, marks: ['/dashboard'] });
      // every request of the view was answered before the mark
      assert.equal(events.filter((e) => e === 'sent').length, events.filter((e) => e === 'answered').length);
    } finally {
      await page.close();
    }
  });

  test("a view's requests go out together, not one after another", async () => {
    const { page, events } = await openRecording(`/dashboard?date=${DAY}`);
    try {
      await page.locator(drawnAs('/dashboard')).waitFor({ timeout: 30000 });
      const sent = events.filter((e) => e === 'sent').length;
      assert.ok(sent >= 4, `only ${sent} requests`);
      assert.deepEqual(events.slice(0, sent), Array(sent).fill('sent'), `order: ${events.join(' ')}`);
    } finally {
      await page.close();
    }
  });

  test('the charting library is loaded only by views that draw', async () => {
    const charts = (urls) => urls.filter((u) => /^\/static\/chunks\/charts-/.test(u));
    const plain = await openRecording(`/editor?date=${DAY}`);
    try {
      await plain.page.locator(drawnAs('/editor')).waitFor({ timeout: 30000 });
      assert.deepEqual(charts(plain.urls), []);
      // the shell and the editor's own chunk, nothing of the other views
      assert.deepEqual(
        plain.urls.filter((u) => /^\/static\/chunks\/(Dashboard|PeriodGraphs|BarGraphs|Settings)-/.test(u)),
        [],
      );
      // moving to a view that draws brings the library
      await plain.page.click('.sidebar a[href="/month_graphs"]');
      await plain.page.locator(drawnAs('/month_graphs')).waitFor({ timeout: 30000 });
      assert.equal(charts(plain.urls).length, 1);
    } finally {
      await plain.page.close();
    }
  });

  test('scripts come compressed, chunks are kept and the page is asked for again', async () => {
    const { page } = await openPage(browser.context, null);
    try {
      // as on a first visit: nothing kept from the other tests
      const cdp = await browser.context.newCDPSession(page);
      await cdp.send('Network.clearBrowserCache');
      await cdp.detach();
      const seen = [];
      page.on('response', async (r) => {
        const path = new URL(r.url()).pathname;
        if (path === '/month_graphs' || path === '/static/app.js' || path.startsWith('/static/chunks/charts-')) {
          seen.push({ path: path.replace(/-[\w-]{8}\.js$/, '.js'), status: r.status(), headers: await r.allHeaders() });
        }
      });
      await page.goto(`${server.base}/month_graphs?date=${DAY}`);
      await page.locator(drawnAs('/month_graphs')).waitFor({ timeout: 30000 });
      const by = Object.fromEntries(seen.map((s) => [s.path, s]));
      assert.match(by['/static/app.js'].headers['content-encoding'] ?? '', /^(br|gzip)$/);
      assert.match(by['/static/chunks/charts.js'].headers['content-encoding'] ?? '', /^(br|gzip)$/);
      assert.equal(by['/static/chunks/charts.js'].headers['cache-control'], 'public, max-age=31536000, immutable');
      assert.equal(by['/month_graphs'].headers['cache-control'], 'no-cache');
      assert.ok(by['/month_graphs'].headers['etag']);
    } finally {
      await page.close();
    }
  });
});
