// Every page route at a phone's width and a desktop's: an automated
// accessibility check (axe-core, WCAG 2.1 A and AA rules) finds nothing
// serious or critical, the page never grows wider than the window, and a
// screenshot of each lands in the test output (<name>-390.png, <name>-1440.png);
// the same again on a system set to light pages (<name>-390-light.png...).

import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { describe, test } from 'node:test';
import { DAY, WEB_DIR, openPage, screenshot, settle } from './harness.mjs';
import { seededSuite } from './seed.mjs';

const AXE = readFileSync(createRequire(join(WEB_DIR, 'package.json')).resolve('axe-core/axe.min.js'), 'utf8');

const ROUTES = [
  ['/dashboard', '', 'dashboard'],
  ['/date_graphs', '', 'date_graphs'],
  ['/week_graphs', '', 'week_graphs'],
  ['/month_graphs', '', 'month_graphs'],
  ['/year_graphs', '', 'year_graphs'],
  ['/month_calendar', '', 'month_calendar'],
  ['/year_calendar', '', 'year_calendar'],
  ['/all_graphs', '', 'all_graphs'],
  ['/bar_graphs', '&span=month', 'bar_graphs'],
  ['/categorize', '', 'categorize'],
  ['/multi_categorize', '&span=month', 'multi_categorize'],
  ['/setup', '', 'setup'],
  ['/editor', '', 'editor'],
  ['/audios', '', 'audios'],
  ['/settings', '', 'settings'],
  ['/about_this', '', 'about_this'],
];

// each width in the dashboard's own dark look and in the light one a system set to light pages asks for
const WIDTHS = ['dark', 'light'].flatMap((scheme) =>
  [
    [390, 844],
    [1440, 900],
  ].map(([width, height]) => [width, height, scheme]),
);

const suite = seededSuite();

/** The serious and critical findings of axe on the page as it is, one line each. */
async function axeFindings(page) {
  // evaluated through the browser's tools rather than put in as a script tag:
  // the page's policy runs no script from elsewhere, and a request the page
  // makes while its service worker takes over can miss the test's routes
  await page.evaluate(AXE);
  const result = await page.evaluate(() =>
    window.axe.run(document, { runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'] }, resultTypes: ['violations'] }),
  );
  return result.violations
    .filter((v) => v.impact === 'serious' || v.impact === 'critical')
    .map((v) => `${v.id} (${v.impact}): ${v.nodes.length}x, e.g. ${v.nodes[0]?.target.join(' ')} ${v.nodes[0]?.failureSummary ?? ''}`);
}

describe('accessibility and narrow windows', () => {
  for (const [width, height, scheme] of WIDTHS) {
    for (const [path, query, name] of ROUTES) {
      test(`${path} at ${width} px, ${scheme}: no serious axe findings, no page wider than the window`, async () => {
        const { page } = await openPage(suite.browser.context, null);
        try {
          await page.emulateMedia({ colorScheme: scheme });
          await page.setViewportSize({ width, height });
          await page.goto(`${suite.server.base}${path}?date=${DAY}${query}`);
          await settle(page);
          await screenshot(page, `${name}-${width}${scheme === 'dark' ? '' : '-light'}`);
          const overflow = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
          assert.ok(overflow <= 0, `${path} is ${overflow} px wider than the window`);
          assert.deepEqual(await axeFindings(page), []);
        } finally {
          await page.close();
        }
      });
    }
  }
});
