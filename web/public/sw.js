// The dashboard's service worker (served as /sw.js, looking after the whole
// site). It keeps a copy of the page and of the files it loads, so that a
// reload while the program is stopped still shows the dashboard: the page
// then tells that the server cannot be reached and comes back by itself
// once it answers. Online, everything comes from the server as before (the
// newest page wins, hashed files keep their year of caching); data is never
// answered from here: /api/, /system/ and /media/ always go to the server.

const CACHE = 've-karo-shell-v1';
// the page every route answers with, kept under one key
const SHELL = '/';
// the dashboard's own files; hashed names never change their content
const STATIC = '/static/';
const HASHED = /^\/static\/(chunks|assets)\/[^/]+-[A-Za-z0-9_-]{8}\.[^/]+$/;
// beyond this many kept files the oldest go (earlier builds' chunks)
const MAX_ENTRIES = 300;

/** Whether the request is for data, which is never answered from the cache. */
function isData(url) {
  return /^\/(api|system|media)(\/|$)/.test(url.pathname);
}

async function keep(cache, request, response) {
  if (!response || response.status !== 200 || response.type !== 'basic') return;
  await cache.put(request, response);
  const keys = await cache.keys();
  for (const old of keys.slice(0, Math.max(0, keys.length - MAX_ENTRIES))) {
    if (new URL(old.url).pathname !== SHELL) await cache.delete(old);
  }
}

/** Keeps the page and the entry files it names (its script, its style). */
async function keepShell() {
  const cache = await caches.open(CACHE);
  const page = await fetch(SHELL, { cache: 'no-cache' });
  if (page.status !== 200) return;
  const html = await page.clone().text();
  await keep(cache, SHELL, page);
  const named = [...html.matchAll(/(?:src|href)="(\/static\/[^"]+)"/g)].map((m) => m[1]);
  await keepFiles(named);
}

/** Keeps the dashboard files at `paths` (those the page loaded before the worker ran). */
async function keepFiles(paths) {
  const cache = await caches.open(CACHE);
  for (const path of new Set(paths)) {
    const url = new URL(path, self.location.origin);
    if (url.origin !== self.location.origin || !url.pathname.startsWith(STATIC)) continue;
    if (HASHED.test(url.pathname) && (await cache.match(url.pathname))) continue;
    try {
      await keep(cache, url.pathname, await fetch(url.pathname));
    } catch {
      // kept on its next load
    }
  }
}

self.addEventListener('install', (event) => {
  // the copy is made at once; a page that cannot be fetched now is kept on the next visit
  event.waitUntil(keepShell().catch(() => undefined));
  self.skipWaiting();
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    (async () => {
      for (const name of await caches.keys()) if (name !== CACHE && name.startsWith('ve-karo-')) await caches.delete(name);
      await self.clients.claim();
    })(),
  );
});

self.addEventListener('message', (event) => {
  const paths = event.data && event.data.keep;
  if (Array.isArray(paths)) event.waitUntil(keepFiles(paths.filter((p) => typeof p === 'string')));
});

/** The server's page, kept for outages; the kept page only when no answer comes. */
async function page(request) {
  const cache = await caches.open(CACHE);
  try {
    const answer = await fetch(request);
    if (answer.status === 200 && (answer.headers.get('Content-Type') || '').startsWith('text/html')) await keep(cache, SHELL, answer.clone());
    return answer;
  } catch (error) {
    const kept = await cache.match(SHELL);
    if (kept) return kept;
    throw error;
  }
}

/** A hashed file from the cache when there (its content never changes), else from the server. */
async function hashed(request, path) {
  const cache = await caches.open(CACHE);
  const kept = await cache.match(path);
  if (kept) return kept;
  const answer = await fetch(request);
  await keep(cache, path, answer.clone());
  return answer;
}

/** Any other dashboard file: the server's answer (the browser's own caching rules), the kept copy when none comes. */
async function file(request, path) {
  const cache = await caches.open(CACHE);
  try {
    const answer = await fetch(request);
    await keep(cache, path, answer.clone());
    return answer;
  } catch (error) {
    const kept = await cache.match(path);
    if (kept) return kept;
    throw error;
  }
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin || isData(url)) return;
  if (request.mode === 'navigate') {
    // every page route answers with the same page; files and data opened directly are left alone
    if (url.pathname.startsWith(STATIC) || url.pathname === '/sw.js') return;
    event.respondWith(page(request));
  } else if (HASHED.test(url.pathname)) {
    event.respondWith(hashed(request, url.pathname));
  } else if (url.pathname.startsWith(STATIC)) {
    event.respondWith(file(request, url.pathname));
  }
});
