// The privacy view end to end against the real server: a rule is tried on
// the recent records, added, previewed on the whole history and applied to
// it; a record posted afterwards is screened; an unusable rule is refused
// with a Japanese message; the rule is removed.

import assert from 'node:assert/strict';
import { after, test } from 'node:test';
import { call, launchBrowser, openPage, screenshot, settle, startServer, unexpectedProblems } from './harness.mjs';

const SECRET = '社外秘';

function record(start, title, app = 'Google Chrome', duration = 600) {
  return { start_time: start, duration, distance_x: 10, distance_y: 5, strokes: 20, scrolls: 3, app, title };
}

// two stretches of an hour ago and three hours ago, one of 2024, and one harmless
const hour = 3600 * 1000;
const recent = (ago) => new Date(Date.now() - ago).toISOString();
const seeded = [
  record(recent(1 * hour), `${SECRET} 合併計画 - ドキュメント`),
  record(recent(3 * hour), `${SECRET} 合併計画 - ドキュメント`, 'Google Chrome', 300),
  record('2024-05-01T09:00:00+09:00', `${SECRET} 人事評価`, 'LibreOffice Writer', 1200),
  record('2024-05-01T10:00:00+09:00', '週報の下書き', 'LibreOffice Writer', 900),
];

const server = await startServer();
const seededAnswer = await call(server.base, 'POST', '/api/Activity/bulk/', seeded);
assert.equal(seededAnswer.status, 201, seededAnswer.text);
const browser = await launchBrowser();
browser.context.on('page', (page) => page.on('dialog', (d) => d.accept()));

after(async () => {
  await browser.close();
  await server.stop();
});

async function storedTitles() {
  const r = await call(server.base, 'GET', '/api/Activity/');
  return r.json.map((a) => `${a.app}|${a.title}`);
}

test('try, add, preview and apply a rule, then remove it', async () => {
  const { page, problems } = await openPage(browser.context, `${server.base}/privacy`);
  try {
    await settle(page);
    await page.getByTestId('privacy-empty').waitFor();

    await page.getByTestId('privacy-name').fill('社外秘の文書');
    await page.getByTestId('privacy-title').fill(SECRET);
    await page.getByTestId('privacy-action').selectOption('omit');
    await page.getByTestId('privacy-test').click();
    await page.locator('[data-testid=privacy-result-test] [data-testid=privacy-activity-count]').waitFor();
    assert.match(await page.locator('[data-testid=privacy-result-test] [data-testid=privacy-activity-count]').textContent(), /^2件/);
    await screenshot(page, 'privacy-test');

    await page.getByTestId('privacy-add').click();
    await page.getByTestId('privacy-rule').waitFor();
    assert.match(await page.getByTestId('privacy-rule').textContent(), /社外秘の文書/);

    await page.getByTestId('privacy-preview').click();
    await page.locator('[data-testid=privacy-result-preview] [data-testid=privacy-activity-count]').waitFor();
    assert.match(await page.locator('[data-testid=privacy-result-preview] [data-testid=privacy-activity-count]').textContent(), /^3件/);
    await screenshot(page, 'privacy-preview');

    await page.getByTestId('privacy-apply').click();
    await page.locator('[data-testid=privacy-result-apply] [data-testid=privacy-activity-count]').waitFor();
    assert.match(await page.locator('[data-testid=privacy-result-apply] [data-testid=privacy-activity-count]').textContent(), /^3件/);
    const titles = await storedTitles();
    assert.ok(!titles.some((t) => t.includes(SECRET)), titles.join('\n'));
    assert.equal(titles.filter((t) => t === 'blank|blank').length, 3);
    assert.ok(titles.includes('LibreOffice Writer|週報の下書き'));

    // a record sent after the rule is screened as it enters
    const posted = await call(server.base, 'POST', '/api/Activity/', record(recent(0.5 * hour), `${SECRET} 新しい計画`));
    assert.equal(posted.status, 201, posted.text);
    assert.equal(posted.json.title, 'blank');

    // an unusable pattern is refused with a message the user can read
    await page.getByTestId('privacy-title').fill('(閉じていない');
    await page.getByTestId('privacy-add').click();
    await page.getByTestId('privacy-error').waitFor();
    assert.match(await page.getByTestId('privacy-error').textContent(), /パターンが正しくありません/);
    assert.equal(await page.getByTestId('privacy-rule').count(), 1);

    await page.getByTestId('privacy-delete').click();
    await page.getByTestId('privacy-empty').waitFor();
    const rules = await call(server.base, 'GET', '/api/ext/privacy/rules/');
    assert.deepEqual(rules.json, []);

    // the refused rule's 400 is the one failed request the page may show
    const bad = unexpectedProblems(problems);
    bad.failed = bad.failed.filter((f) => !(f.status === 400 && f.url.endsWith('/api/ext/privacy/rules/')));
    bad.consoleErrors = bad.consoleErrors.filter((c) => !/status of 400/.test(c.text));
    assert.deepEqual(bad, { pageErrors: [], consoleErrors: [], failed: [] });
  } finally {
    await page.close();
  }
});
