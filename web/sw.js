// The page's service worker: after one visit the site's files come from a cache
// of their own, so that the page opens and runs offline. The cache is named by
// a hash of the built files: a site that changed brings a new worker, which
// fills a new cache and throws the old ones away.
'use strict';

const CACHE = 'vistador-@SITE_HASH@';
const FILES = [@SITE_FILES@];

self.addEventListener('install', event => {
  // From the server itself, not the browser's cache of an older build.
  const requests = ['./', ...FILES].map(name => new Request(name, {cache: 'reload'}));
  event.waitUntil(caches.open(CACHE).then(cache => cache.addAll(requests)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', event => {
  event.waitUntil(caches.keys()
                      .then(names => Promise.all(names.filter(name => name.startsWith('vistador-') && name !== CACHE)
                                                     .map(name => caches.delete(name))))
                      .then(() => self.clients.claim()));
});

// The site's own files from the cache (a link's fragment never reaches here);
// anything else from the network as usual.
self.addEventListener('fetch', event => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== location.origin) return;
  event.respondWith(caches.open(CACHE)
                        .then(cache => cache.match(request, {ignoreSearch: true}))
                        .then(cached => cached || fetch(request)));
});
