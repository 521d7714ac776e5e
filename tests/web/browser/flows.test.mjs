// What a user does on the dashboard, end to end against the real server.
// Every endpoint the flows use must answer first: a flow never skips.

import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, test } from 'node:test';
import { DAY, RESOURCES, call, expectEndpoints, launchBrowser, openPage, screenshot, settle, startServer, unexpectedProblems } from './harness.mjs';
import { seedHistory, seedPerspective } from './seed.mjs';

const server = await startServer();
await seedHistory(server.base, { from: '2024-04-22', to: '2024-05-10' });
const perspective = await seedPerspective(server.base);
await expectEndpoints(server.base);
const browser = await launchBrowser();
if (perspective !== null) await browser.context.addInitScript((id) => localStorage.setItem('ve-karo.perspective', String(id)), perspective);

after(async () => {
  await browser.close();
  await server.stop();
});

async function withPage(path, fn) {
  const { page, problems } = await openPage(browser.context, `${server.base}${path}`);
  try {
    await fn(page);
    assert.deepEqual(unexpectedProblems(problems), { pageErrors: [], consoleErrors: [], failed: [] });
  } finally {
    await page.close();
  }
}

const dayRange = `start=${encodeURIComponent(`${DAY} 00:00:00.000000`)}&end=${encodeURIComponent(`${DAY} 23:59:59.999999`)}`;

test('relabel an audio stretch and choose how it lies over the windows', async () => {
  await withPage(`/audios?date=${DAY}`, async (page) => {
    const row = page.getByTestId('audio-row').first();
    await row.getByLabel('自分で付けるアプリ名').fill('会議');
    await row.getByLabel('自分で付けるタイトル').fill('設計レビュー');
    await row.getByRole('button', { name: '名前を付ける' }).click();
    await row.locator('input[type=radio]').nth(2).waitFor({ state: 'attached' });
    await page.waitForFunction(() => document.querySelectorAll('[data-testid=audio-row] input[type=radio]')[2]?.checked);
    await row.getByLabel('重ね方').selectOption({ label: '表示しない' });
    await page.waitForFunction(() => document.querySelector('[data-testid=audio-row]')?.classList.contains('dim'));
    await screenshot(page, 'flow-audio-relabel');
  });
  const list = await call(server.base, 'GET', `/api/AudioActivity/Activity/?${dayRange}`);
  assert.equal(list.json[0].another_app, '会議');
  assert.equal(list.json[0].another_title, '設計レビュー');
  assert.equal(list.json[0].selected, 2);
  assert.equal(list.json[0].show_policy, 2);
});

test('change the audio settings', async () => {
  await withPage(`/audios?date=${DAY}`, async (page) => {
    const field = page.locator('#card-audio-settings input[name=Poll_time]');
    await field.fill('0.5');
    await page.getByRole('button', { name: '設定を保存' }).click();
    await page.getByText('保存しました。').waitFor();
    // the saved value stays in its field, with nothing left to save
    await page.waitForFunction(() => {
      const input = document.querySelector('#card-audio-settings input[name=Poll_time]');
      const button = [...document.querySelectorAll('#card-audio-settings button')].find((b) => b.textContent === '設定を保存');
      return input?.value === '0.5' && button?.disabled;
    });
  });
  const s = await call(server.base, 'GET', '/api/Activity/DaemonSettings/1/?file=audio');
  assert.equal(s.json.Poll_time, 0.5);
});

test('the audio policy of the header is kept in the settings record', async () => {
  await withPage(`/audios?date=${DAY}`, async (page) => {
    await page.click('.sidebar a[href="/dashboard"]');
    const saved = page.waitForResponse((r) => r.url().includes('/api/SystemSettings/') && r.request().method() !== 'GET');
    await page.getByLabel('音声の扱い').selectOption({ label: '音声を前面に' });
    assert.equal((await saved).status(), 200);
    await settle(page);
  });
  const rows = await call(server.base, 'GET', '/api/SystemSettings/');
  assert.equal(rows.json[0].audio_activity_policy, 1);
  await withPage(`/settings`, async (page) => {
    await settle(page);
    assert.equal(await page.locator('select[name=audio_activity_policy]').inputValue(), '1');
  });
  await call(server.base, 'PATCH', `/api/SystemSettings/${rows.json[0].id}/`, { audio_activity_policy: 0 });
});

test('register an application/title pair on /categorize and see its category change', async () => {
  assert.notEqual(perspective, null);
  await withPage(`/categorize?date=${DAY}`, async (page) => {
    await settle(page);
    const row = page.locator('[data-testid=categorize-table] tr', { hasText: 'ダウンロード' });
    assert.equal(await row.locator('.chip').textContent(), '未分類');
    await row.locator('input[type=checkbox]').check();
    await page.getByLabel('登録先のカテゴリ').selectOption({ label: '事務' });
    await page.getByRole('button', { name: 'カテゴリに登録' }).click();
    await page.getByText('1件を「事務」に登録しました').waitFor();
    await settle(page);
    await page.waitForFunction(() =>
      [...document.querySelectorAll('[data-testid=categorize-table] tr')].some(
        (tr) => tr.textContent.includes('ダウンロード') && tr.querySelector('.chip')?.textContent.endsWith('事務'),
      ),
    );
    await screenshot(page, 'flow-categorize');
  });
});

test('drill into the records of one category on /bar_graphs', async () => {
  await withPage(`/bar_graphs?date=${DAY}`, async (page) => {
    await settle(page);
    await page.getByTestId('category-table').locator('tbody tr', { hasText: '開発' }).click();
    const drill = page.locator('#card-drill');
    await drill.getByText('「開発」の記録').waitFor();
    await settle(page);
    assert.ok((await drill.locator('tbody tr').count()) > 0);
    assert.equal(await drill.locator('tbody tr', { hasText: 'Slack' }).count(), 0);
  });
});

test('switch the period graph between duration, strokes, scrolls and distance', async () => {
  await withPage(`/week_graphs?date=${DAY}`, async (page) => {
    await settle(page);
    for (const [label, value] of [
      ['打鍵数', 'strokes'],
      ['スクロール', 'scrolls'],
      ['移動距離', 'distance'],
      ['時間', 'duration'],
    ]) {
      const answered = page.waitForResponse((r) => r.url().includes('total_event_time_for_periodical') && r.url().includes(`kind_of_value=${value}`));
      await page.locator('#card-period').getByRole('button', { name: label, exact: true }).click();
      assert.equal((await answered).status(), 200);
      await settle(page);
      assert.match(await page.locator('#card-period h2').textContent(), new RegExp(`${label}$`));
    }
  });
});

test('edit categories of a perspective: add, reorder by dragging, keywords', async () => {
  assert.notEqual(perspective, null);
  await withPage('/editor', async (page) => {
    await settle(page);
    await page.getByTestId('perspective-editor').getByRole('button', { name: '作業の種類を開く' }).click();
    const editor = page.getByTestId('category-editor');
    await editor.locator('li').first().waitFor();
    await editor.getByRole('button', { name: '＋ カテゴリを追加' }).click();
    await editor.locator('li').last().getByLabel('名前').fill('休憩');
    // drag the new category to the top
    await editor.locator('li').last().locator('.handle').dragTo(editor.locator('li').first());
    await editor.getByRole('button', { name: '保存' }).click();
    await page.waitForFunction(
      () => document.querySelector('[data-testid=category-editor] li input.grow')?.value === '休憩' && !document.querySelector('.state-loading'),
    );
    await editor.getByRole('button', { name: '開発を開く' }).click();
    const keywords = page.locator('#card-keywords');
    await keywords.getByLabel('キーワード').fill('レビュー');
    await keywords.getByLabel('種類').selectOption({ label: '除く' });
    await keywords.getByRole('button', { name: '追加' }).click();
    await keywords.locator('.tag-negative', { hasText: 'レビュー' }).waitFor();
    await screenshot(page, 'flow-editor');
  });
  const nested = await call(server.base, 'GET', `/api/user_def/_Perspective/${perspective}/`);
  assert.equal(nested.json.categories[0].name, '休憩');
  const dev = nested.json.categories.find((c) => c.name === '開発');
  assert.ok(dev.key_words.some((k) => k.word === 'レビュー' && k.positive === false));
});

test('train, activate and use a predictor', async () => {
  assert.notEqual(perspective, null);
  await withPage('/settings', async (page) => {
    await settle(page);
    await page.getByLabel('学習する観点').selectOption({ label: '作業の種類' });
    await page.locator('#card-predictors input[type=date]').first().fill('2024-04-22');
    await page.locator('#card-predictors input[type=date]').nth(1).fill('2024-05-10');
    await page.getByRole('button', { name: '学習する' }).click();
    await page.getByText('学習が終わりました').waitFor({ timeout: 120000 });
    await page.getByTestId('predictor-table').getByRole('button', { name: '使用する' }).first().click();
    await page.getByTestId('predictor-table').getByText('使用中').waitFor();
    await screenshot(page, 'flow-predictor');
  });
  const r = await call(server.base, 'PATCH', `/api/user_def/Perspective/${perspective}/`, { categorize_model: 'AIPerspectiveModel' });
  assert.equal(r.status, 200);
  await withPage(`/categorize?date=${DAY}`, async (page) => {
    await settle(page);
    // classifier answers carry their probability beside the category
    await page.locator('[data-testid=categorize-table] td', { hasText: '%' }).first().waitFor();
  });
  await call(server.base, 'PATCH', `/api/user_def/Perspective/${perspective}/`, { categorize_model: null });
});

test('import a CSV file of window activity', async () => {
  const csv =
    '2024-06-03 09:00:00.000000+0900,120,10.0,5.5,30,2,Code,import.cpp\r\n' + '2024-06-03 09:02:00.000000+0900,60,0.0,0.0,5,0,Slack,"#開発, チャンネル"\r\n';
  await withPage('/settings', async (page) => {
    await settle(page);
    await page.getByLabel('CSVファイル').setInputFiles({ name: 'vx-2024-06-03.csv', mimeType: 'text/csv', buffer: Buffer.from(csv) });
    await page.getByText('2件の記録').waitFor();
    await page.getByRole('button', { name: '取り込む' }).click();
    await page.getByText('vx-2024-06-03.csv を取り込みました').waitFor();
    await page.getByTestId('csv-history').getByText('取り込み完了').waitFor();
    await screenshot(page, 'flow-csv-import');
  });
  const day = await call(
    server.base,
    'GET',
    `/api/Activity/time_period/?start=${encodeURIComponent('2024-06-03 00:00:00.000000')}&end=${encodeURIComponent('2024-06-03 23:59:59.999999')}`,
  );
  assert.equal(day.json.length, 2);
});

test('upload a database file and copy its tables', async () => {
  // the template database: one perspective and the settings row
  const file = readFileSync(join(RESOURCES, 'db.sqlite3'));
  await withPage('/settings', async (page) => {
    await settle(page);
    await page.getByLabel('データベースファイル').setInputFiles({ name: 'db.sqlite3', mimeType: 'application/octet-stream', buffer: file });
    await page.getByRole('button', { name: 'アップロード' }).click();
    const tables = page.getByTestId('db-tables');
    await tables.waitFor();
    // copy only the perspectives, replacing the live ones (their categories come along)
    for (const box of await tables.locator('tbody tr td:first-child input').all()) await box.uncheck();
    await page.getByLabel('観点をコピー').check();
    await page.getByRole('button', { name: '選んだ表をコピー' }).click();
    await page.getByText('すべての表をコピーしました').waitFor({ timeout: 30000 });
    await screenshot(page, 'flow-db-upload');
  });
  const ps = await call(server.base, 'GET', '/api/user_def/Perspective/');
  assert.deepEqual(
    ps.json.map((p) => p.name),
    ['入力の種類'],
  );
});
