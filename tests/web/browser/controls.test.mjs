// The program's controls on the dashboard: the header's recording state and
// pause, the start-at-log-in switch, the work-hours report with its CSV and
// print layout, and the export of everything. The program runs with its
// watchers here, so that the header has a recording to pause.

import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, test } from 'node:test';
import { DAY, call, launchBrowser, openPage, screenshot, settle, startServer, unexpectedProblems } from './harness.mjs';
import { seedHistory, seedPerspective } from './seed.mjs';

const server = await startServer({ watchers: true });
await seedHistory(server.base, { from: '2024-04-28', to: '2024-05-04' });
const perspective = await seedPerspective(server.base);
const browser = await launchBrowser();
if (perspective !== null) await browser.context.addInitScript((id) => localStorage.setItem('ve-karo.perspective', String(id)), perspective);

after(async () => {
  await call(server.base, 'DELETE', '/api/ext/recording/');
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

const statusOf = (page) => page.getByTestId('recording-control').getByRole('status');

test('pause recording from the header, see the time left, and resume', async () => {
  // the watchers start five seconds after the server
  for (let i = 0; (await call(server.base, 'GET', '/api/ext/recording/')).json.state !== 'recording'; i++) {
    assert.ok(i < 600, 'the watchers did not start');
    await new Promise((r) => setTimeout(r, 50));
  }
  await withPage(`/dashboard?date=${DAY}`, async (page) => {
    const control = page.getByTestId('recording-control');
    await page.waitForFunction(() => document.querySelector('[data-testid=recording-control]')?.dataset.state === 'recording');
    assert.equal(await statusOf(page).textContent(), '記録中');
    await control.getByRole('button', { name: '一時停止' }).click();
    await page.getByRole('menuitem', { name: '15分間一時停止' }).click();
    await page.waitForFunction(() => document.querySelector('[data-testid=recording-control]')?.dataset.state === 'paused');
    assert.match(await statusOf(page).textContent(), /^一時停止中 あと 1[45]:\d\d$/);
    await screenshot(page, 'controls-header-paused');
    const state = (await call(server.base, 'GET', '/api/ext/recording/')).json;
    assert.equal(state.state, 'paused');
    assert.ok(state.seconds_left > 880 && state.seconds_left <= 900, `seconds left ${state.seconds_left}`);

    // the countdown runs in the page without asking the server
    const before = await statusOf(page).textContent();
    await page.waitForFunction((t) => document.querySelector('[data-testid=recording-control] [role=status]')?.textContent !== t, before);

    // a longer pause replaces it
    await control.getByRole('button', { name: '延長・変更' }).click();
    await page.getByRole('menuitem', { name: '1時間一時停止' }).click();
    await page.waitForFunction(() => /あと (59:|1:00:)/.test(document.querySelector('[data-testid=recording-control] [role=status]')?.textContent ?? ''));

    await control.getByRole('button', { name: '再開' }).click();
    await page.waitForFunction(() => document.querySelector('[data-testid=recording-control]')?.dataset.state === 'recording');
  });
  assert.equal((await call(server.base, 'GET', '/api/ext/recording/')).json.state, 'recording');
});

test('the header shows a pause set elsewhere (the tray) once it reads the state', async () => {
  await call(server.base, 'POST', '/api/ext/recording/', { length: 'tomorrow' });
  await withPage('/settings', async (page) => {
    await page.waitForFunction(() => document.querySelector('[data-testid=recording-control]')?.dataset.state === 'paused');
    assert.match(await statusOf(page).textContent(), /^一時停止中 あと \d+:\d\d:\d\d$|^一時停止中 あと \d+:\d\d$/);
  });
  await call(server.base, 'DELETE', '/api/ext/recording/');
});

test('turn the start at log-in on and off on the settings page', async () => {
  const entry = join(server.home, '.config', 'autostart', 've-karo.desktop');
  await withPage('/settings', async (page) => {
    const box = page.getByLabel('ログイン時に Ve-Karo を起動する');
    await page.getByTestId('autostart-location').waitFor();
    assert.equal(await box.isChecked(), false);
    await box.check();
    await page.waitForFunction(() => !document.querySelector('#card-autostart input')?.disabled);
    assert.ok(existsSync(entry), 'no desktop entry written');
    assert.match(readFileSync(entry, 'utf8'), /^Exec="[^"]*ve-karo"$/m);
    await screenshot(page, 'controls-autostart-on');
    await box.uncheck();
    await page.waitForFunction(() => !document.querySelector('#card-autostart input')?.disabled);
    assert.ok(!existsSync(entry), 'the desktop entry is still there');
  });
});

test('the work-hours report of a week: figures as the API gives them, CSV and print layout', async () => {
  await withPage(`/work_hours?date=${DAY}`, async (page) => {
    await settle(page);
    await page.getByRole('button', { name: '週' }).click();
    await page.getByTestId('work-hours-table').waitFor();
    await settle(page);
    const rows = page.locator('[data-testid=work-hours-table] tbody tr');
    assert.equal(await rows.count(), 7);
    // 2024-04-28 (Sunday) to 2024-05-04
    const api = (await call(server.base, 'GET', `/api/ext/work_hours/?start=2024-04-28&end=2024-05-04&p_id=${perspective ?? ''}`)).json;
    const wed = page.locator('[data-testid=work-hours-table] tbody tr[data-date="2024-05-01"] td');
    const day = api.days.find((d) => d.date === '2024-05-01');
    const hm = (s) => `${Math.floor(s / 3600)}:${String(Math.floor((s % 3600) / 60)).padStart(2, '0')}`;
    assert.equal(await wed.nth(3).textContent(), hm(day.working_seconds));
    assert.equal(await wed.nth(4).textContent(), hm(day.pause_seconds));
    assert.equal(await wed.nth(5).textContent(), String(day.pauses));
    const totals = page.getByTestId('work-hours-totals').locator('td');
    assert.equal(await totals.nth(3).textContent(), hm(api.totals.working_seconds));
    await screenshot(page, 'controls-work-hours-week');

    const [download] = await Promise.all([page.waitForEvent('download'), page.getByTestId('work-hours-csv').click()]);
    assert.equal(download.suggestedFilename(), 'work_hours_2024-04-28_2024-05-04.csv');
    const csv = readFileSync(await download.path(), 'utf8');
    assert.ok(csv.startsWith('\ufeff日付,曜日,始業,終業,作業時間,休憩時間,休憩回数'), csv.slice(0, 80));
    assert.equal(csv.trim().split('\r\n').length, 1 + 7 + 1);

    // printed, the page is the table alone and fits the width of A4
    await page.emulateMedia({ media: 'print' });
    assert.equal(await page.locator('.sidebar').isVisible(), false);
    assert.equal(await page.locator('.wh-toolbar').isVisible(), false);
    const pdf = await page.pdf({ format: 'A4' });
    assert.ok(pdf.length > 1000);
    const fits = await page.evaluate(() => {
      const t = document.querySelector('[data-testid=work-hours-table]');
      return t.scrollWidth <= t.parentElement.clientWidth + 1;
    });
    assert.ok(fits, 'the table is wider than the printed page');
    await page.emulateMedia({ media: 'screen' });
  });
});

test('export everything as one zip from the settings page', async () => {
  await withPage('/settings', async (page) => {
    const [download] = await Promise.all([page.waitForEvent('download'), page.getByTestId('export-all').click()]);
    assert.match(download.suggestedFilename(), /^ve-karo-export-\d{8}-\d{6}\.zip$/);
    const zip = readFileSync(await download.path());
    assert.equal(zip.subarray(0, 4).toString('hex'), '504b0304');
    for (const name of ['activities.csv', 'audio_activities.csv', 'definitions.json', 'db.sqlite3', 'README.txt']) {
      assert.ok(zip.includes(Buffer.from(name)), `no ${name} in the zip`);
    }
  });
});
