// Waiting for a view's "drawn" state without disturbing the page: a few
// lines sent through the DevTools protocol watch for the page's own
// "view-drawn" mark. Playwright's waitForFunction and locators would first
// put its helper script into the page, whose compiling and running takes the
// page's main thread for a few hundred ms while the view loads (seen in
// traces), which would be timed as the dashboard's own.

/** In the page: the time of the last "view-drawn" mark of `route` once the content element carries it, else false. */
const MARK = `(route) => {
  const el = document.querySelector('main.content[data-drawn]');
  if (!el || el.getAttribute('data-drawn') !== route) return false;
  const marks = performance.getEntriesByName('view-drawn').filter((m) => m.detail === route);
  return marks.length ? marks[marks.length - 1].startTime : false;
}`;

/**
 * Waits until the view of `route` is drawn on `page` and answers the time of
 * its mark in ms from the navigation's start.
 */
export async function drawnAt(page, route, timeout = 120000) {
  const cdp = await page.context().newCDPSession(page);
  try {
    const expression = `new Promise((done, fail) => {
      const mark = ${MARK};
      const now = mark(${JSON.stringify(route)});
      if (now !== false) return done(now);
      const seen = new PerformanceObserver(() => {
        const at = mark(${JSON.stringify(route)});
        if (at === false) return;
        seen.disconnect();
        done(at);
      });
      seen.observe({ type: 'mark' });
      setTimeout(() => fail(new Error('not drawn in ${timeout} ms')), ${timeout});
    })`;
    const { result, exceptionDetails } = await cdp.send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true });
    if (exceptionDetails) throw new Error(`${route}: ${exceptionDetails.exception?.description ?? exceptionDetails.text}`);
    return result.value;
  } finally {
    await cdp.detach();
  }
}
