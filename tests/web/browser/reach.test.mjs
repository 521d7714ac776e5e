// The dashboard on any screen, by keyboard, through outages: each flow at a
// desktop width (1440), a laptop's (1280) and a phone's (390), in one browser
// with one page per case.

import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { DAY, openPage, screenshot, settle } from './harness.mjs';
import { seededSuite } from './seed.mjs';

const WIDTHS = [
  [1440, 900],
  [1280, 800],
  [390, 844],
];
const NARROW = 760;

const suite = seededSuite();

async function withPage(width, height, path, fn) {
  const { page, problems } = await openPage(suite.browser.context, null);
  try {
    await page.setViewportSize({ width, height });
    await page.goto(`${suite.server.base}${path}`);
    await fn(page);
    assert.deepEqual(problems.pageErrors, []);
  } finally {
    await page.close();
  }
}

/** Follows the page menu to `title`: through the menu button where the window is narrow. */
async function goByMenu(page, width, title) {
  if (width <= NARROW) {
    // hidden until asked for (a drawer just closed slides away first)
    await page.locator('.sidebar').getByRole('link', { name: title, exact: true }).waitFor({ state: 'hidden' });
    await page.getByRole('button', { name: 'メニュー' }).click();
  } else {
    assert.equal(await page.getByRole('button', { name: 'メニュー' }).isVisible(), false);
  }
  await page.locator('.sidebar').getByRole('link', { name: title, exact: true }).click();
}

for (const [width, height] of WIDTHS) {
  describe(`at ${width} px`, () => {
    test('the menu reaches every page; the drawer closes behind the choice', async () => {
      await withPage(width, height, `/dashboard?date=${DAY}`, async (page) => {
        await settle(page);
        if (width <= NARROW) {
          await page.getByRole('button', { name: 'メニュー' }).click();
          await page.locator('.sidebar.open').waitFor();
          await screenshot(page, `flow-menu-${width}`);
          // Escape closes it again, a choice closes it too
          await page.keyboard.press('Escape');
          await page.locator('.sidebar.open').waitFor({ state: 'detached' });
        }
        await goByMenu(page, width, '週のグラフ');
        await page.waitForURL(/\/week_graphs\?date=2024-05-01$/);
        assert.equal(await page.locator('h1.page-title').textContent(), '週のグラフ');
        await settle(page);
        if (width <= NARROW) assert.equal(await page.locator('.sidebar.open').count(), 0);
        await goByMenu(page, width, 'このアプリについて');
        await page.waitForURL(/\/about_this/);
      });
    });

    test('wide tables scroll inside their card and the header keeps one line', async () => {
      await withPage(width, height, `/bar_graphs?date=${DAY}`, async (page) => {
        await settle(page);
        const topbar = await page.locator('.topbar').boundingBox();
        if (width >= 1280) assert.ok(topbar.height < 70, `header is ${topbar.height} px high`);
        await goByMenu(page, width, 'ダッシュボード');
        await page.getByTestId('events-table').waitFor();
        const m = await page.evaluate(() => {
          const wrap = document.querySelector('#card-events .table-wrap');
          return { page: document.documentElement.scrollWidth, window: innerWidth, inner: wrap.scrollWidth, box: wrap.clientWidth, tab: wrap.tabIndex };
        });
        assert.ok(m.page <= m.window, `page ${m.page} px in a ${m.window} px window`);
        if (m.inner > m.box) assert.equal(m.tab, 0, 'a table that scrolls takes the focus');
        if (width <= NARROW) assert.ok(m.inner > m.box, 'the day table scrolls on a phone');
      });
    });

    test('an outage shows one banner, panels wait and come back by themselves', async () => {
      await withPage(width, height, `/dashboard?date=${DAY}`, async (page) => {
        await settle(page);
        await page.evaluate(() => (window.__kept = true));
        // nothing answers: every request fails as with the program stopped
        await page.route('**/api/**', (r) => r.abort('connectionrefused'));
        await page.getByRole('button', { name: '次の日' }).click();
        await page.getByTestId('connection-banner').waitFor();
        await page.getByTestId('waiting-for-server').first().waitFor();
        await page.waitForFunction(() => !document.querySelector('.state-loading'));
        assert.equal(await page.getByTestId('connection-banner').count(), 1);
        assert.equal(await page.locator('.state-error').count(), 0);
        await screenshot(page, `flow-outage-${width}`);
        await page.unroute('**/api/**');
        // the quick path is the banner's button; left alone it retries within seconds
        if (width === 390) {
          // pressed at once: a retry of its own that comes first would take the banner away
          // while a click waits for the button to stand still
          const pressed = await page.evaluate(() => {
            const b = [...document.querySelectorAll('[data-testid=connection-banner] button')].find((x) => x.textContent === '今すぐ接続');
            b?.click();
            return Boolean(b);
          });
          assert.ok(pressed, 'the banner offers to connect at once');
        }
        await page.getByTestId('connection-banner').waitFor({ state: 'detached', timeout: 15000 });
        await settle(page);
        await page.locator('#card-timeline .chart[data-drawn]').waitFor();
        assert.equal(await page.getByTestId('period-label').textContent(), '2024年5月2日(木)');
        assert.equal(await page.locator('.state-error, [data-testid=waiting-for-server]').count(), 0);
        assert.equal(await page.evaluate(() => window.__kept), true, 'no reload');
      });
    });

    test('keyboard: skip link, visible focus, arrow keys move the period, chart numbers in a table', async () => {
      await withPage(width, height, `/week_graphs?date=${DAY}`, async (page) => {
        await settle(page);
        await page.keyboard.press('Tab');
        assert.equal(await page.evaluate(() => document.activeElement.textContent), '本文へ移動');
        await page.keyboard.press('Enter');
        assert.equal(await page.evaluate(() => document.activeElement.id), 'main');
        const label = page.getByTestId('period-label');
        await page.keyboard.press('ArrowLeft');
        assert.equal(await label.textContent(), '2024年4月21日〜4月27日');
        await page.keyboard.press('ArrowRight');
        await page.keyboard.press('ArrowRight');
        assert.equal(await label.textContent(), '2024年5月5日〜5月11日');
        await page.keyboard.press('ArrowLeft');
        // keys typed into a field stay there
        await page.locator('input[type=date]').focus();
        await page.keyboard.press('ArrowLeft');
        assert.equal(await label.textContent(), '2024年4月28日〜5月4日');
        await settle(page);
        // the focus ring: solid, 2 px or more, 3:1 against the surface behind it
        const summary = page.locator('#card-period summary');
        await summary.focus();
        await page.keyboard.press('Shift+Tab');
        await page.keyboard.press('Tab');
        const ring = await summary.evaluate((el) => {
          const s = getComputedStyle(el);
          const rgb = (c) =>
            c
              .match(/\d+(\.\d+)?/g)
              .slice(0, 3)
              .map(Number);
          const lum = ([r, g, b]) =>
            [r, g, b]
              .map((v) => ((v /= 255) <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4))
              .reduce((t, v, i) => t + v * [0.2126, 0.7152, 0.0722][i], 0);
          let bg = el;
          while (bg && getComputedStyle(bg).backgroundColor.match(/rgba\(.*, 0\)$|transparent/)) bg = bg.parentElement;
          const a = lum(rgb(s.outlineColor));
          const b = lum(rgb(getComputedStyle(bg ?? document.body).backgroundColor));
          return { style: s.outlineStyle, width: parseFloat(s.outlineWidth), ratio: (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05) };
        });
        assert.equal(ring.style, 'solid');
        assert.ok(ring.width >= 2, `ring ${ring.width} px`);
        assert.ok(ring.ratio >= 3, `ring contrast ${ring.ratio.toFixed(2)}:1`);
        // the chart's numbers, opened by keyboard
        await page.keyboard.press('Enter');
        const rows = page.locator('#card-period .chart-data tbody tr');
        assert.equal(await rows.count(), 7);
        assert.match(await rows.nth(3).textContent(), /^1日\(水\)\d+時間\d+分\d+時間\d+分$/);
      });
    });

    test('totals tell their change against the period before, whose bars stand behind', async () => {
      await withPage(width, height, `/month_graphs?date=${DAY}`, async (page) => {
        await settle(page);
        // April holds records from the 22nd only: May's total is larger
        const change = page.getByTestId('period-change');
        assert.match(await change.textContent(), /^▲ 前月より \+\d+時間\d+分（\+\d+\.\d%） 前月: \d+時間\d+分$/);
        await page.locator('#card-period summary').click();
        const head = await page.locator('#card-period .chart-data thead th').allTextContents();
        assert.deepEqual(head, ['日', '時間', '前月']);
        // the 22nd of April (a working day) beside the 22nd of May (past the records)
        assert.match(await page.locator('#card-period .chart-data tbody tr').nth(21).textContent(), /^22日0秒\d+時間\d+分$/);
        await screenshot(page, `flow-compare-${width}`);
        await change.getByRole('button').click();
        assert.equal(await page.getByTestId('period-label').textContent(), '2024年4月');
        await goByMenu(page, width, 'ダッシュボード');
        await settle(page);
        assert.match(await page.getByTestId('work-change').textContent(), /前日より [+−±]/);
      });
    });

    test('week, month and year tell what the time went to: applications, windows, categories', async () => {
      await withPage(width, height, `/week_graphs?date=${DAY}`, async (page) => {
        for (const [title, heading] of [
          ['週のグラフ', 'この週'],
          ['月のグラフ', 'この月'],
          ['年のグラフ', 'この年'],
        ]) {
          if (title !== '週のグラフ') await goByMenu(page, width, title);
          await page.waitForFunction((t) => document.querySelector('h1.page-title')?.textContent === t, title);
          await settle(page);
          assert.equal(await page.locator('#card-top-apps h2').textContent(), `${heading}によく使ったアプリ`);
          // the seed gives the editor the most time, then the browser
          const apps = page.getByTestId('top-apps').locator('tr');
          assert.match(await apps.first().textContent(), /^Code\d+時間\d+分\d+\.\d%$/);
          assert.ok((await page.getByTestId('top-windows').locator('tr').count()) === 10);
          const categories = await page.getByTestId('top-categories').locator('tr').allTextContents();
          assert.ok(
            categories.some((c) => c.startsWith('開発')),
            categories.join(' / '),
          );
        }
        await screenshot(page, `flow-top-${width}`);
      });
    });

    test('any range of days, and weeks from Monday where the view allows', async () => {
      await withPage(width, height, `/bar_graphs?date=${DAY}`, async (page) => {
        await settle(page);
        const label = page.getByTestId('period-label');
        await page.getByRole('button', { name: '期間', exact: true }).click();
        const asked = page.waitForRequest(
          (r) => r.url().includes('sort_out_by_categories') && r.url().includes(encodeURIComponent('2024-05-10 23:59:59.999999').replace(/%20/g, '+')),
        );
        await page.getByLabel('開始日').fill('2024-04-22');
        await page.getByLabel('終了日').fill('2024-05-10');
        const url = new URL((await asked).url());
        assert.equal(url.searchParams.get('start'), '2024-04-22 00:00:00.000000');
        assert.equal(await label.textContent(), '2024年4月22日〜5月10日');
        assert.match(page.url(), /date=2024-04-22&span=range&until=2024-05-10/);
        await settle(page);
        // the 19 days before hold no records (the comparison shows once their answer is in)
        await page.getByTestId('bar-change').filter({ hasText: '前の期間より' }).waitFor();
        assert.match(await page.getByTestId('bar-change').textContent(), /前の期間より \+\d+時間\d+分（前は記録なし）/);
        await screenshot(page, `flow-range-${width}`);
        // out of the date field, whose arrows are its own
        await page.locator('h1.page-title').click();
        await page.keyboard.press('ArrowLeft');
        assert.equal(await label.textContent(), '2024年4月3日〜4月21日');
        await page.keyboard.press('ArrowRight');
        // weeks: Sunday first, unless Monday is chosen
        await page.getByRole('button', { name: '週', exact: true }).click();
        assert.equal(await label.textContent(), '2024年4月21日〜4月27日');
        const monday = page.waitForRequest((r) => new URL(r.url()).searchParams.get('start') === '2024-04-22 00:00:00.000000');
        await page.getByLabel('週の始まり').selectOption({ label: '月曜始まり' });
        await monday;
        assert.equal(await label.textContent(), '2024年4月22日〜4月28日');
        // the week graph counts its slots from Sunday whatever the choice
        await goByMenu(page, width, '週のグラフ');
        await page.waitForFunction(() => document.querySelector('h1.page-title')?.textContent === '週のグラフ');
        assert.equal(await label.textContent(), '2024年4月21日〜4月27日');
        await page.evaluate(() => localStorage.removeItem('ve-karo.week-start'));
      });
    });

    test('setting up categories: a way out of the ready-made perspective, filter, whole application, keyword preview', async () => {
      const app = { 1440: 'Finder', 1280: 'Microsoft Excel', 390: 'Microsoft Outlook' }[width];
      await withPage(width, height, `/categorize?date=${DAY}`, async (page) => {
        await settle(page);
        // every window of one application at once
        await page.getByLabel('アプリ名・ウィンドウ名で絞り込み').fill(app);
        const count = page.getByTestId('filter-count');
        assert.match(await count.textContent(), /^一致 \d+組（.+）$/);
        const shown = await page.locator('[data-testid=categorize-table] tbody tr').count();
        assert.ok(shown > 0);
        await page.getByRole('button', { name: /^表示中の\d+組をすべて選ぶ$/ }).click();
        await page.getByLabel('登録先のカテゴリ').selectOption({ label: '事務' });
        await page.getByRole('button', { name: 'カテゴリに登録' }).click();
        await page.getByText(`${shown}件を「事務」に登録しました`).waitFor();
        await settle(page);
        const chips = await page.locator('[data-testid=categorize-table] tbody tr .chip').allTextContents();
        assert.ok(chips.length > 0 && chips.every((c) => c.endsWith('事務')), chips.join(' / '));
        // the ready-made perspective takes no registrations; its notice leads out
        await page.getByLabel('観点').selectOption({ label: '入力の種類' });
        await page.getByRole('button', { name: '観点を作る' }).click();
        await page.waitForURL(/\/editor/);
        const name = page.getByTestId('perspective-editor').locator('li').last().getByLabel('名前');
        await page.waitForFunction(() => document.activeElement?.matches('[data-testid=perspective-editor] li:last-child input.grow'));
        await name.fill(`案件別 ${width}`);
        await page.getByTestId('perspective-editor').getByRole('button', { name: '保存' }).click();
        // what was saved opens by itself, ready for its categories
        await page.locator('#card-categories-editor h2', { hasText: `「案件別 ${width}」のカテゴリ` }).waitFor();
        await screenshot(page, `flow-setup-${width}`);
      });
    });

    test('search titles over a range, with totals, and go to a day it was seen', async () => {
      await withPage(width, height, `/categorize?date=2024-04-22&span=range&until=2024-05-10`, async (page) => {
        await settle(page);
        await page.getByLabel('アプリ名・ウィンドウ名で絞り込み').fill('レビュー');
        assert.match(await page.getByTestId('filter-count').textContent(), /^一致 \d+組（\d+時間\d+分）$/);
        const days = page.getByTestId('match-days').locator('tbody tr');
        await days.first().waitFor();
        // working days of the range only (15 of them), in date order
        const dates = (await days.locator('td:first-child').allTextContents()).map((t) => t);
        assert.ok(dates.length >= 10 && dates.length <= 15, dates.join(' '));
        assert.ok(
          dates.every((t) => !/\((土|日)\)$/.test(t)),
          dates.join(' '),
        );
        assert.equal(dates[0].slice(0, 10), '2024年4月22日');
        const day = days.filter({ hasText: '2024年5月2日(木)' });
        assert.match(await day.textContent(), /^2024年5月2日\(木\)\d+(時間\d+)?分(\d+秒)?\d+件この日を見る$/);
        await screenshot(page, `flow-search-${width}`);
        await day.getByRole('button', { name: 'この日を見る' }).click();
        await page.waitForURL(/\/dashboard\?date=2024-05-02$/);
        assert.equal(await page.getByTestId('period-label').textContent(), '2024年5月2日(木)');
        await settle(page);
      });
    });

    test('the eight-hour day: what is left of it on the day, the days over it in the week and month', async () => {
      await withPage(width, height, `/dashboard?date=${DAY}`, async (page) => {
        await settle(page);
        const work = await page.getByTestId('kpi-work').locator('.kpi-value').textContent();
        const [, h, m] = /^(\d+)時間(\d+)分$/.exec(work);
        const left = 8 * 60 - (+h * 60 + +m);
        assert.ok(left > 0, work);
        // both texts drop the seconds: what is left reads a minute less unless the work ends on a whole minute
        const shown = await page.getByTestId('day-goal').textContent();
        const said = [left, left - 1].map((x) => `目標の8時間00分まであと${Math.floor(x / 60)}時間${String(x % 60).padStart(2, '0')}分`);
        assert.ok(said.includes(shown), shown);
        await goByMenu(page, width, '月のグラフ');
        await page.waitForFunction(() => document.querySelector('h1.page-title')?.textContent === '月のグラフ');
        await settle(page);
        await page.locator('#card-period summary').click();
        const over = (await page.locator('#card-period .chart-data tbody tr td:nth-child(2)').allTextContents()).filter((t) => {
          const x = /^(\d+)時間(\d+)分$/.exec(t);
          return x && +x[1] * 60 + +x[2] > 8 * 60;
        }).length;
        assert.equal(await page.getByTestId('overtime-days').textContent(), `8時間を超えた日 ${over}日`);
      });
    });

    test('unsaved edits ask before leaving, inside the page and on unload', async () => {
      await withPage(width, height, '/editor', async (page) => {
        await settle(page);
        await page.getByTestId('perspective-editor').getByRole('button', { name: '＋ 観点を追加' }).click();
        const asked = [];
        page.on('dialog', (d) => {
          asked.push(d.type());
          // stay the first time, leave the second
          void (asked.length === 1 ? d.dismiss() : d.accept());
        });
        await goByMenu(page, width, '設定');
        await page.waitForFunction(() => document.querySelector('h1.page-title')?.textContent === '観点とカテゴリ');
        assert.deepEqual(asked, ['confirm']);
        assert.match(page.url(), /\/editor/);
        if (width <= NARROW) await page.keyboard.press('Escape');
        await goByMenu(page, width, '設定');
        await page.waitForURL(/\/settings/);
        assert.deepEqual(asked, ['confirm', 'confirm']);
      });
      // leaving the browser tab with an edit under way
      const { page } = await openPage(suite.browser.context, null);
      await page.setViewportSize({ width, height });
      await page.goto(`${suite.server.base}/editor`);
      await settle(page);
      await page.getByTestId('perspective-editor').getByRole('button', { name: '＋ 観点を追加' }).click();
      await page.getByTestId('perspective-editor').locator('li').last().getByLabel('名前').fill('下書き');
      const unload = new Promise((ok) =>
        page.once('dialog', async (d) => {
          ok(d.type());
          await d.accept();
        }),
      );
      const closed = page.waitForEvent('close');
      await page.close({ runBeforeUnload: true });
      assert.equal(await unload, 'beforeunload');
      await closed;
    });

    test('a month and a year as calendars: by the menu, by keyboard, a day opens its overview', async () => {
      await withPage(width, height, `/dashboard?date=${DAY}`, async (page) => {
        await settle(page);
        await goByMenu(page, width, '月のカレンダー');
        await page.waitForURL(/\/month_calendar\?date=2024-05-01$/);
        await settle(page);
        const card = page.locator('#card-calendar');
        await card.locator('.chart[data-drawn]').waitFor();
        assert.equal(await card.locator('h2').textContent(), '2024年5月の日ごとの記録された時間');
        await screenshot(page, `flow-calendar-month-${width}`);
        assert.ok((await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth)) <= 0, 'page wider than the window');
        // every day of the month in the table, opened and followed by keyboard
        await card.locator('summary').focus();
        await page.keyboard.press('Enter');
        const rows = card.locator('[data-testid=calendar-table] tbody tr');
        assert.equal(await rows.count(), 31);
        assert.match(await rows.nth(0).textContent(), /^5月1日\(水\)\d+時間\d+分$/);
        // a Saturday without records
        assert.equal(await rows.nth(3).textContent(), '5月4日(土)—');
        const worked = Number((await card.getByTestId('calendar-stats').textContent()).match(/記録のある日\s*(\d+)日/)[1]);
        assert.equal(worked, (await rows.allTextContents()).filter((t) => !t.endsWith('—')).length);
        await rows.nth(1).getByRole('link').focus();
        await page.keyboard.press('Enter');
        await page.waitForURL(/\/dashboard\?date=2024-05-02$/);
        assert.equal(await page.getByTestId('period-label').textContent(), '2024年5月2日(木)');
        // back to the calendar; the arrow keys step by months, to one without records
        await page.goBack();
        await page.waitForURL(/\/month_calendar/);
        await settle(page);
        await page.keyboard.press('ArrowRight');
        await settle(page);
        assert.equal(await page.getByTestId('period-label').textContent(), '2024年6月');
        assert.equal(await card.locator('.state-empty strong').textContent(), '2024年6月の記録はありません');
        // the year: only its days with records in the table
        await goByMenu(page, width, '年のカレンダー');
        await page.waitForURL(/\/year_calendar/);
        // the page's arrow keys step by years once the year view is shown (a
        // press in the frame after the click still steps the month before)
        await settle(page);
        await page.keyboard.press('ArrowLeft');
        await page
          .getByTestId('period-label')
          .filter({ hasText: /^2023年$/ })
          .waitFor();
        await page.keyboard.press('ArrowRight');
        await settle(page);
        await card.locator('.chart[data-drawn]').waitFor();
        assert.equal(await page.getByTestId('period-label').textContent(), '2024年');
        await screenshot(page, `flow-calendar-year-${width}`);
        assert.ok((await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth)) <= 0, 'page wider than the window');
        await card.locator('summary').click();
        const yearRows = await card.locator('[data-testid=calendar-table] tbody tr').allTextContents();
        const yearWorked = Number((await card.getByTestId('calendar-stats').textContent()).match(/記録のある日\s*(\d+)日/)[1]);
        assert.equal(yearRows.length, yearWorked);
        assert.ok(yearRows.some((t) => t.startsWith('2024年4月22日(月)')) && yearRows.some((t) => t.startsWith('2024年5月10日(金)')), yearRows.join(' / '));
        assert.ok(
          yearRows.every((t) => !/\((土|日)\)/.test(t)),
          'a weekend day without records is listed',
        );
      });
    });
  });
}

test('the page and its charts follow the system between dark and light, without a reload', async () => {
  await withPage(1440, 900, `/month_calendar?date=${DAY}`, async (page) => {
    await settle(page);
    const look = () =>
      page.evaluate(() => ({
        page: getComputedStyle(document.body).backgroundColor,
        text: getComputedStyle(document.querySelector('h1.page-title')).color,
      }));
    const chart = page.locator('#card-calendar .chart');
    const dark = { ...(await look()), chart: await chart.screenshot() };
    await page.emulateMedia({ colorScheme: 'light' });
    await page.waitForFunction((bg) => getComputedStyle(document.body).backgroundColor !== bg, dark.page);
    await settle(page);
    const light = { ...(await look()), chart: await chart.screenshot() };
    assert.notEqual(light.text, dark.text);
    assert.ok(!light.chart.equals(dark.chart), 'the chart kept its dark colours');
    await screenshot(page, 'flow-light-month_calendar-1440');
    // and back
    await page.emulateMedia({ colorScheme: 'dark' });
    await page.waitForFunction((bg) => getComputedStyle(document.body).backgroundColor === bg, dark.page);
    await settle(page);
    assert.ok((await chart.screenshot()).equals(dark.chart), 'the chart did not return to its dark colours');
  });
});

test('a chart follows its box when the window narrows and widens again', async () => {
  await withPage(1440, 900, `/dashboard?date=${DAY}`, async (page) => {
    await settle(page);
    const chart = page.locator('#card-hours .chart');
    // the canvas as wide as the box it sits in, and that box's width
    const fitted = () =>
      chart.evaluate((el) => {
        const canvas = el.querySelector('canvas');
        return canvas && canvas.clientWidth === el.clientWidth ? el.clientWidth : null;
      });
    const wide = await fitted();
    assert.ok(wide, 'the chart was drawn at another width than its box');
    for (const width of [900, 1440]) {
      await page.setViewportSize({ width, height: 900 });
      await page.waitForFunction(
        ({ el, before }) => {
          const canvas = el.querySelector('canvas');
          return canvas && el.clientWidth !== before && canvas.clientWidth === el.clientWidth;
        },
        { el: await chart.elementHandle(), before: width === 900 ? wide : null },
        { timeout: 10000 },
      );
    }
    assert.equal(await fitted(), wide);
  });
});
