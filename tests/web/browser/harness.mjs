// Starts the real server on a free port with a scratch home folder, seeds it
// through its own API, and drives Debian's Chromium with playwright-core.
//
// Environment (set by ctest): VK_BINARY, VK_RESOURCES, VK_WEB_DIR,
// VK_SCREENSHOT_DIR, and optionally VK_CHROMIUM (default /usr/bin/chromium).

import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '../../..');
export const WEB_DIR = process.env.VK_WEB_DIR ?? join(root, 'web');
export const BINARY = process.env.VK_BINARY ?? join(root, 'build/ve-karo');
export const RESOURCES = process.env.VK_RESOURCES ?? join(root, 'build/resources');
export const SCREENSHOTS = process.env.VK_SCREENSHOT_DIR ?? join(tmpdir(), 've-karo-screenshots');
export const CHROMIUM = process.env.VK_CHROMIUM ?? '/usr/bin/chromium';

const require = createRequire(join(WEB_DIR, 'package.json'));
const { chromium } = require('playwright-core');

/** The day the seeded data centres on (a Wednesday). */
export const DAY = '2024-05-01';

export function freePort() {
  return new Promise((ok, fail) => {
    const s = createServer();
    s.once('error', fail);
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => ok(port));
    });
  });
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/**
 * A running server with a scratch home folder; `stop()` ends it and removes the folder.
 * With `watchers` the program runs its watchers too (recording on); `binary`
 * and `resources` name another build to run (a benchmark's baseline). `halt()`
 * ends the program but keeps its folder and port, and `restart()` starts it
 * there again (an outage and its end, as the browser sees them).
 */
export async function startServer({ watchers = false, binary = BINARY, resources = RESOURCES } = {}) {
  // a server already running (for work on the dashboard itself)
  if (process.env.VK_TEST_BASE) return { base: process.env.VK_TEST_BASE, home: null, async stop() {} };
  const home = mkdtempSync(join(tmpdir(), 've-karo-web-'));
  const port = await freePort();
  mkdirSync(join(home, '.ve-karo'), { recursive: true });
  writeFileSync(join(home, '.ve-karo', 'my_app_config.json'), JSON.stringify({ port }));
  const args = ['--headless', ...(watchers ? [] : ['--no-watchers']), '--resources', resources];
  const base = `http://127.0.0.1:${port}`;
  let child = null;
  const launch = async () => {
    // the autostart entry, too, goes to the scratch home
    child = spawn(binary, args, {
      env: { ...process.env, HOME: home, XDG_CONFIG_HOME: join(home, '.config') },
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    let output = '';
    child.stdout.on('data', (d) => (output += d));
    child.stderr.on('data', (d) => (output += d));
    for (let i = 0; ; i++) {
      if (child.exitCode !== null) throw new Error(`server ended (${child.exitCode}):\n${output}`);
      try {
        const r = await fetch(`${base}/api/`);
        if (r.ok) break;
      } catch {
        // not listening yet
      }
      if (i > 200) throw new Error(`server did not answer on ${base}:\n${output}`);
      await sleep(50);
    }
  };
  const halt = async () => {
    if (child && child.exitCode === null) {
      child.kill('SIGTERM');
      for (let i = 0; i < 100 && child.exitCode === null; i++) await sleep(50);
      if (child.exitCode === null) child.kill('SIGKILL');
    }
  };
  await launch();
  return {
    base,
    home,
    halt,
    restart: launch,
    async stop() {
      await halt();
      rmSync(home, { recursive: true, force: true });
    },
  };
}

export async function call(base, method, path, body) {
  const init = { method, headers: {} };
  if (body instanceof FormData) init.body = body;
  else if (body !== undefined) {
    init.body = JSON.stringify(body);
    init.headers['Content-Type'] = 'application/json';
  }
  const r = await fetch(base + path, init);
  const text = await r.text();
  let json;
  try {
    json = JSON.parse(text);
  } catch {
    json = undefined;
  }
  return { status: r.status, json, text };
}

// --- endpoints the views need, with a request that succeeds on a working server ---

const range = (d = DAY) => `start=${encodeURIComponent(`${d} 00:00:00.000000`)}&end=${encodeURIComponent(`${d} 23:59:59.999999`)}`;

export const PROBES = {
  by_hour: ['GET', `/api/Activity/total_event_time_by_hour/?${range()}`],
  paginated_event: ['GET', `/api/Activity/paginated_event/?${range()}`],
  merged_event: ['GET', `/api/Activity/merged_event/?${range()}&merged_item=app&sorted_by=duration`],
  working_time_chart: ['GET', `/api/Activity/working_time_chart/?${range()}`],
  periodical: ['GET', `/api/Activity/total_event_time_for_periodical/?${range()}&kind_of_period=day`],
  perspectives: ['GET', '/api/user_def/Perspective/'],
  privacy_rules: ['GET', '/api/ext/privacy/rules/'],
  nested_perspective: ['GET', '/api/user_def/_Perspective/1/'],
  categories: ['GET', '/api/user_def/_Category/?p_id=1'],
  categorized_event: ['GET', `/api/Activity/categorized_event/?${range()}&p_id=1`],
  sort_out_by_categories: ['GET', `/api/Activity/sort_out_by_categories/?${range()}&p_id=1&summarize=true`],
  sort_out_by_multi_categories: ['GET', `/api/Activity/sort_out_by_multi_categories/?${range()}&p_id=1&sub_p_id=1&summarize=true`],
  periodical_categories: ['GET', `/api/Activity/periodical_categories/?${range()}&p_id=1`],
  perspective_editor: ['POST', '/api/user_def/perspective_editor/', []],
  bulk_c_activity: ['POST', '/api/user_def/bulk_c_activity/', []],
  candidate_words: ['GET', '/api/user_def/candidate_words/?category_id=0'],
  audio_list: ['GET', `/api/AudioActivity/Activity/?${range()}`],
  audio_settings: ['GET', '/api/Activity/DaemonSettings/1/?file=audio'],
  system_settings: ['GET', '/api/SystemSettings/'],
  db_info: ['GET', '/api/Activity/activity_db_info/0/'],
  predictors: ['GET', '/api/AI/activity_predictors/'],
  file_upload: ['GET', '/api/Activity/file_upload/'],
  db_upload: ['GET', '/system/dbupload/'],
  dbinfo: ['GET', '/system/dbinfo/'],
};

/**
 * Asks every endpoint the dashboard's checks rely on and throws, naming each
 * one that does not answer as it should: a check that cannot run is a
 * failure, never a skip.
 */
export async function expectEndpoints(base) {
  const wrong = [];
  for (const [name, [method, path, body]] of Object.entries(PROBES)) {
    let status;
    try {
      status = (await call(base, method, path, body)).status;
    } catch (e) {
      status = `no answer (${e})`;
    }
    // candidate_words of a category that does not exist fails inside the
    // endpoint (500), which shows that the route is there
    const fine = name === 'candidate_words' ? status === 500 : status >= 200 && status < 300;
    if (!fine) wrong.push(`${name} (${method} ${path}): ${status}`);
  }
  if (wrong.length) throw new Error(`endpoints the dashboard needs do not answer:\n${wrong.join('\n')}`);
}

/** Chromium with a fresh profile of its own (nothing cached); `close()` removes the profile. */
export async function launchBrowser() {
  if (!existsSync(CHROMIUM)) throw new Error(`no Chromium at ${CHROMIUM}`);
  const profile = mkdtempSync(join(tmpdir(), 've-karo-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM,
    headless: true,
    args: [
      '--lang=ja-JP',
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
    viewport: { width: 1440, height: 900 },
    locale: 'ja-JP',
    // the dashboard's own dark look unless a test asks for the light one
    colorScheme: 'dark',
    // the display zone must not depend on the browser's own
    timezoneId: 'America/New_York',
  });
  return {
    context,
    async close() {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

/**
 * Opens a page and records what went wrong on it: script errors, console
 * errors and failed requests (4xx/5xx answers and network failures).
 */
export async function openPage(context, url) {
  const page = await context.newPage();
  const problems = { pageErrors: [], consoleErrors: [], failed: [] };
  page.on('pageerror', (e) => problems.pageErrors.push(String(e)));
  page.on('console', (m) => {
    if (m.type() === 'error') problems.consoleErrors.push({ text: m.text(), url: m.location()?.url ?? '' });
  });
  page.on('response', (r) => {
    if (r.status() >= 400) problems.failed.push({ url: r.url(), status: r.status() });
  });
  page.on('requestfailed', (r) => problems.failed.push({ url: r.url(), status: 0, error: r.failure()?.errorText }));
  if (url) await page.goto(url);
  return { page, problems };
}

/** Waits until no loading state is left and every chart on the page has drawn. */
export async function settle(page, timeout = 20000) {
  await page.waitForFunction(
    () => !document.querySelector('.state-loading, .progress') && [...document.querySelectorAll('.chart')].every((c) => c.hasAttribute('data-drawn')),
    null,
    { timeout },
  );
}

/** The problems recorded on a page, in the form the checks compare. */
export function unexpectedProblems(problems) {
  return { pageErrors: problems.pageErrors, consoleErrors: problems.consoleErrors, failed: problems.failed };
}

export async function screenshot(page, name) {
  mkdirSync(SCREENSHOTS, { recursive: true });
  // sticky header and menu are drawn where the page is scrolled to
  await page.evaluate(() => window.scrollTo(0, 0));
  await page.screenshot({ path: join(SCREENSHOTS, `${name}.png`), fullPage: true });
}
