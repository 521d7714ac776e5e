// The page keeps working through a reload while the program is stopped: a
// service worker (/sw.js) keeps the page and its files and answers with
// them when the server does not. Data is never kept; the page then shows
// that the server cannot be reached and recovers once it answers.

/** The dashboard files this page loaded so far (for the worker to keep). */
function loadedFiles(): string[] {
  return performance
    .getEntriesByType('resource')
    .map((e) => new URL(e.name, location.href))
    .filter((u) => u.origin === location.origin && u.pathname.startsWith('/static/'))
    .map((u) => u.pathname);
}

/** Registers the worker once the page has loaded, and hands it what was loaded before it ran. */
export function keepPageForOutages() {
  if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
  const register = () => {
    navigator.serviceWorker
      .register('/sw.js', { scope: '/' })
      .then(() => navigator.serviceWorker.ready)
      .then((reg) => reg.active?.postMessage({ keep: loadedFiles() }))
      // without a worker the page works as before, only not through a reload while the server is down
      .catch(() => undefined);
  };
  if (document.readyState === 'complete') register();
  else window.addEventListener('load', register, { once: true });
}
