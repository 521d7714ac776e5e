// A first-time user sets up categories through the three-step guide, at a
// desktop's width and a phone's, and the perspective it made sorts the
// records; and a reload while the program is stopped still shows the
// dashboard, which comes back by itself once the program runs again.

import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { DAY, call, openPage, screenshot, settle } from './harness.mjs';
import { seededSuite } from './seed.mjs';

// no perspective of one's own: only the ready-made one
const suite = seededSuite({ perspective: false });

const WIDTHS = [
  [1440, 900],
  [390, 844],
];
const NARROW = 760;

/** Mouse clicks, counted: what a user's way through the guide costs. */
function clicker() {
  const c = {
    count: 0,
    async click(locator) {
      c.count++;
      await locator.click();
    },
    async choose(locator, label) {
      c.count++;
      await locator.selectOption({ label });
    },
  };
  return c;
}

const stepHeading = (page) => page.getByTestId('guide-step');

async function waitFor(what, check, timeout = 20000) {
  const end = Date.now() + timeout;
  for (;;) {
    const v = await check();
    if (v) return v;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

describe('first-time set-up of categories', () => {
  for (const [width, height] of WIDTHS) {
    test(`at ${width} px: perspective, categories and first registrations in three steps, left and resumed`, async (t) => {
      const { page, problems } = await openPage(suite.browser.context, null);
      const base = suite.server.base;
      const name = `案件別 ${width}`;
      const c = clicker();
      let made = null;
      try {
        await page.setViewportSize({ width, height });
        await page.goto(`${base}/categorize?date=${DAY}`);
        await settle(page);
        // no perspective of one's own: the page offers the guide
        await c.click(page.getByTestId('guide-entry').getByRole('button', { name: '設定ガイドを始める' }));
        await page.waitForURL(/\/setup\?date=2024-05-01$/);
        assert.equal(await stepHeading(page).textContent(), 'ステップ 1/3: 観点を作る');
        assert.equal(await page.locator('.guide-steps [aria-current=step]').textContent(), '1観点を作る');
        await screenshot(page, `flow-guide-1-${width}`);

        // step 1 by keyboard alone: the name field has the focus, Enter saves
        await page.waitForFunction(() => document.activeElement?.matches('#card-guide input'));
        await page.keyboard.type(name);
        await page.keyboard.press('Enter');
        await page.waitForFunction(() => document.querySelector('[data-testid=guide-step]')?.textContent === 'ステップ 2/3: カテゴリを作る');
        // the new step's heading takes the focus, for keyboard and reader alike
        assert.equal(await page.evaluate(() => document.activeElement?.dataset.testid), 'guide-step');
        const listed = (await call(base, 'GET', '/api/user_def/Perspective/')).json;
        made = listed.find((p) => p.name === name);
        assert.ok(made, JSON.stringify(listed));
        assert.equal(made.categorize_model, null);

        // step 2: two categories
        await page.getByLabel('カテゴリ1の名前').fill('開発');
        await page.getByLabel('カテゴリ2の名前').fill('コミュニケーション');
        await screenshot(page, `flow-guide-2-${width}`);
        await c.click(page.getByRole('button', { name: '作成して次へ' }));
        await page.waitForFunction(() => document.querySelector('[data-testid=guide-step]')?.textContent === 'ステップ 3/3: ウィンドウを登録する');
        const cats = (await call(base, 'GET', `/api/user_def/_Category/?p_id=${made.id}`)).json;
        assert.deepEqual(
          cats.map((x) => x.name),
          ['開発', 'コミュニケーション'],
        );

        // left half-way, taken up again where it was
        await page.getByRole('button', { name: 'あとで続ける' }).click();
        await page.waitForURL(/\/dashboard/);
        await page.goto(`${base}/editor?date=${DAY}`);
        await page.getByTestId('guide-entry').getByRole('button', { name: '続きから（3/3）' }).click();
        await page.waitForURL(/\/setup/);
        assert.equal(await stepHeading(page).textContent(), 'ステップ 3/3: ウィンドウを登録する');
        assert.match(await page.locator('#card-guide').textContent(), new RegExp(`観点: ${name}`));

        // step 3: every window of the editor application, with what it would sort before it is saved
        await settle(page);
        const count = page.getByTestId('guide-count');
        await c.click(page.getByRole('group', { name: 'よく使ったアプリ' }).getByRole('button', { name: /^Code / }));
        const [, pairs] = /^一致 (\d+)組（.+）$/.exec(await count.textContent());
        await c.choose(page.getByLabel('登録先のカテゴリ'), '開発');
        await c.click(page.getByRole('button', { name: `${pairs}組を登録` }));
        await page.getByText(`${pairs}組のウィンドウを「開発」に登録しました`).waitFor();
        // a keyword, which sorts the windows to come as well
        await c.click(page.getByRole('group', { name: 'よく使ったアプリ' }).getByRole('button', { name: /^Slack / }));
        assert.match(await count.textContent(), /^一致 \d+組（.+）$/);
        await c.choose(page.getByLabel('登録先のカテゴリ'), 'コミュニケーション');
        await c.click(page.getByRole('button', { name: 'キーワードで登録' }));
        await page.getByText('「Slack」を含むウィンドウを「コミュニケーション」に分類します（これからの記録にも使われます）').waitFor();
        await settle(page);
        assert.match(await page.getByTestId('guide-sorted').textContent(), /^分類済み \d+時間\d+分 \/ \d+時間\d+分（\d+\.\d%）$/);
        await screenshot(page, `flow-guide-3-${width}`);

        // done: the categorize page shows the new perspective
        await c.click(page.getByRole('button', { name: '完了して分類を見る' }));
        await page.waitForURL(/\/categorize/);
        await settle(page);
        if (width > NARROW) assert.equal(await page.getByLabel('観点').inputValue(), String(made.id));
        const chips = await page.locator('[data-testid=categorize-table] tbody tr .chip').allTextContents();
        assert.ok(
          chips.some((x) => x.endsWith('開発')),
          chips.join(' / '),
        );
        assert.equal(await page.getByTestId('guide-entry').count(), 0, 'the guide is no longer offered in full');
        t.diagnostic(`clicks through the guide at ${width} px: ${c.count} (and a name and two categories typed)`);
        assert.ok(c.count <= 10, `${c.count} clicks`);

        // the perspective it made sorts the records
        const range = `start=${encodeURIComponent('2024-04-22 00:00:00.000000')}&end=${encodeURIComponent('2024-05-10 23:59:59.999999')}`;
        const rows = (await call(base, 'GET', `/api/Activity/categorized_event/?${range}&p_id=${made.id}&merged_item=title`)).json;
        const byId = Object.fromEntries(cats.map((x) => [x.id, x.name]));
        const of = (app) => rows.filter((r) => r.app === app).map((r) => byId[r.color_info.categoryId]);
        assert.ok(of('Code').length > 0 && of('Code').every((x) => x === '開発'), of('Code').join(' '));
        assert.ok(of('Slack').length > 0 && of('Slack').every((x) => x === 'コミュニケーション'), of('Slack').join(' '));
        assert.ok(
          of('Finder').every((x) => x === undefined),
          'windows left alone stay unsorted',
        );
        assert.deepEqual(problems.pageErrors, []);
      } finally {
        await page.close();
        // the next width starts as a first-time user again
        if (made) await call(base, 'DELETE', `/api/user_def/Perspective/${made.id}/`);
      }
    });
  }
});

describe('a reload while the program is stopped', () => {
  test('shows the dashboard with the outage banner, which recovers by itself', async () => {
    const { page } = await openPage(suite.browser.context, null);
    const base = suite.server.base;
    try {
      await page.goto(`${base}/dashboard?date=${DAY}`);
      await settle(page);
      // the worker looks after the page and has kept its files
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 20000 });
      await waitFor('the kept page', () =>
        page.evaluate(async () => {
          const cache = await caches.open('ve-karo-shell-v1');
          return Boolean((await cache.match('/')) && (await cache.match('/static/app.js')));
        }),
      );
      // answers for data never come from the worker's cache
      const kept = await page.evaluate(async () => (await (await caches.open('ve-karo-shell-v1')).keys()).map((r) => new URL(r.url).pathname));
      assert.deepEqual(
        kept.filter((p) => !(p === '/' || p.startsWith('/static/'))),
        [],
      );

      await suite.server.halt();
      await page.reload();
      await page.getByTestId('connection-banner').waitFor();
      assert.equal(await page.locator('h1.page-title').textContent(), 'ダッシュボード');
      assert.equal(await page.getByTestId('period-label').textContent(), '2024年5月1日(水)');
      // one banner; the panels wait for the server instead of each showing an error
      await page.getByTestId('waiting-for-server').first().waitFor();
      await page.waitForFunction(() => !document.querySelector('.state-loading'));
      assert.equal(await page.getByTestId('connection-banner').count(), 1);
      assert.equal(await page.locator('.state-error').count(), 0);
      await screenshot(page, 'flow-reload-outage-1440');
      await page.evaluate(() => (window.__kept = true));

      await suite.server.restart();
      // left alone, the page asks again within seconds and draws what it could not
      await page.getByTestId('connection-banner').waitFor({ state: 'detached', timeout: 30000 });
      await page.locator('#card-timeline .chart[data-drawn]').waitFor({ timeout: 20000 });
      await settle(page);
      assert.equal(await page.locator('.state-error, [data-testid=waiting-for-server]').count(), 0);
      assert.equal(await page.evaluate(() => window.__kept), true, 'no reload');
    } finally {
      await page.close();
    }
  });

  test('the worker is answered from the root, asked for each time, as a script', async () => {
    const r = await fetch(`${suite.server.base}/sw.js`);
    assert.equal(r.status, 200);
    assert.match(r.headers.get('content-type'), /^text\/javascript/);
    assert.equal(r.headers.get('cache-control'), 'no-cache');
  });
});
