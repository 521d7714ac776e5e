// Every page route of the dashboard against the real server with a seeded
// history: it loads without script errors, console errors or failed
// requests, and shows its main chart or table. Endpoints the server does not
// offer yet are probed first; their failures are expected (the view must show
// its error state instead) and the check of the main content is skipped.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { DAY, launchBrowser, openPage, probe, screenshot, settle, startServer, unexpectedProblems } from './harness.mjs';
import { seedHistory, seedPerspective } from './seed.mjs';

const ROUTES = [
  // path, query, name, selector of the main content, endpoints it needs
  ['/', '', 'root', '#card-hours .chart[data-drawn]', ['by_hour']],
  ['/dashboard', '', 'dashboard', '#card-timeline .chart[data-drawn]', ['working_time_chart', 'by_hour', 'merged_event']],
  ['/date_graphs', '', 'date_graphs', '#card-period .chart[data-drawn]', ['periodical']],
  ['/week_graphs', '', 'week_graphs', '#card-period .chart[data-drawn]', ['periodical']],
  ['/month_graphs', '', 'month_graphs', '#card-period .chart[data-drawn]', ['periodical']],
  ['/year_graphs', '', 'year_graphs', '#card-period .chart[data-drawn]', ['periodical']],
  ['/all_graphs', '', 'all_graphs', '#card-year .chart[data-drawn]', ['periodical']],
  ['/bar_graphs', '&span=month', 'bar_graphs', '#card-bars .chart[data-drawn]', ['perspectives', 'sort_out_by_categories']],
  ['/categorize', '', 'categorize', '[data-testid=categorize-table]', ['perspectives', 'categorized_event', 'categories']],
  ['/multi_categorize', '&span=month', 'multi_categorize', '[data-testid=multi-table]', ['perspectives', 'sort_out_by_multi_categories']],
  ['/editor', '', 'editor', '[data-testid=perspective-editor] li', ['perspectives', 'nested_perspective']],
  ['/audios', '', 'audios', '[data-testid=audio-table]', ['audio_list', 'audio_settings']],
  ['/settings', '', 'settings', '#card-system-settings form', ['system_settings']],
  ['/about_this', '', 'about_this', '[data-testid=extent-count]', ['db_info']],
];

let server;
let browser;
let available;

before(async () => {
  server = await startServer();
  await seedHistory(server.base);
  const p = await seedPerspective(server.base);
  available = await probe(server.base);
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
  for (const [path, query, name, main, needs] of ROUTES) {
    test(`${path} loads without errors and shows its content`, async (t) => {
      const { page, problems } = await openPage(browser.context, `${server.base}${path}?date=${DAY}${query}`);
      try {
        await settle(page);
        await screenshot(page, name);
        const bad = unexpectedProblems(problems, available.missing);
        assert.deepEqual(bad, { pageErrors: [], consoleErrors: [], failed: [] }, `problems on ${path}`);
        assert.equal(await page.locator('.layout .sidebar').count(), 1);
        const lacking = needs.filter((n) => !available.ok[n]);
        if (lacking.length) {
          // the view must say so rather than stay blank
          assert.ok((await page.locator('.state-error').count()) > 0, `${path} shows no error state for ${lacking.join(', ')}`);
          t.skip(`main content waits for the server's ${lacking.join(', ')}`);
          return;
        }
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
      assert.deepEqual(unexpectedProblems(problems, available.missing).pageErrors, []);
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
