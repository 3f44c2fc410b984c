// The page's service worker: after one visit the site's files come from a cache
// of their own, so that the page opens and runs offline.
//
// Never a mix of two builds: each file is taken into the cache only when its
// SHA-256 is the one the build recorded for it, so a worker that reaches the
// server before the files it lists fails to install (the page says so) and the
// browser tries again on a later visit. A cache is named by the worker's scope
// and its build, so that two copies of the site on one origin keep theirs. A new
// build takes over at once, but a page keeps the files of the build it was
// opened with (and so do its workers) until it is reloaded; a build's cache goes
// once no page uses it.
'use strict';

const BUILD = '@SITE_HASH@';
// Each file's SHA-256, as the build made it.
const FILES = {@SITE_FILES@};
const PREFIX = `vistador ${self.registration.scope} `;
const CACHE = PREFIX + BUILD;
// Which build's cache each page (and each of its workers) was opened from.
const CLIENTS = PREFIX + 'clients';
const versions = new Map();

const hex = bytes => [...new Uint8Array(bytes)].map(byte => byte.toString(16).padStart(2, '0')).join('');

// A file from the server itself (not the browser's cache of an older build),
// checked against the build's hash.
async function fetchChecked(name, hash) {
  const request = new Request(name, {cache: 'reload'});
  let response;
  try {
    response = await fetch(request);
  } catch (error) {
    throw new Error(`${name} could not be fetched`);
  }
  if (!response.ok) throw new Error(`${name} could not be fetched (${response.status})`);
  const digest = await crypto.subtle.digest('SHA-256', await response.clone().arrayBuffer());
  if (hex(digest) !== hash) throw new Error(`${name} on the server is not the file of this build`);
  return [request, response];
}

// Tells the pages of this scope, controlled or not yet.
async function tell(message) {
  const pages = await self.clients.matchAll({includeUncontrolled: true, type: 'window'});
  for (const page of pages)
    if (page.url.startsWith(self.registration.scope)) page.postMessage(message);
}

async function install() {
  try {
    const files = await Promise.all([['./', FILES['index.html']], ...Object.entries(FILES)]
                                        .map(([name, hash]) => fetchChecked(name, hash)));
    const cache = await caches.open(CACHE);
    await Promise.all(files.map(([request, response]) => cache.put(request, response)));
  } catch (error) {
    await caches.delete(CACHE);
    await tell({installFailed: error.message});
    throw error;
  }
  await self.skipWaiting();
}

async function remember(client, version) {
  versions.set(client, version);
  const cache = await caches.open(CLIENTS);
  await cache.put(new URL(`.client/${client}`, self.registration.scope), new Response(version));
}

// The build a client was opened with, null for one this scope never served.
async function versionOf(client) {
  if (client === '') return null;
  if (!versions.has(client)) {
    const known = await caches.match(new URL(`.client/${client}`, self.registration.scope), {cacheName: CLIENTS});
    versions.set(client, known ? await known.text() : null);
  }
  return versions.get(client);
}

// Drops the caches of this scope that no open page or worker uses, and what
// was remembered of clients gone (but `coming`, a page being opened, which is
// no client yet); also the caches of this scope named before caches were named
// by their scope ('vistador-' and a hash).
async function forgetUnused(coming = '') {
  const open = new Set((await self.clients.matchAll({includeUncontrolled: true, type: 'all'})).map(c => c.id));
  open.add(coming);
  const used = new Set([CACHE]);
  const clients = await caches.open(CLIENTS);
  for (const request of await clients.keys()) {
    const client = request.url.slice(request.url.lastIndexOf('/') + 1);
    if (open.has(client)) {
      used.add(await versionOf(client));
    } else {
      versions.delete(client);
      await clients.delete(request);
    }
  }
  for (const name of await caches.keys()) {
    if (name.startsWith(PREFIX) && name !== CLIENTS && !used.has(name)) await caches.delete(name);
    if (/^vistador-[0-9a-f]{16}$/.test(name) && await caches.match(self.registration.scope, {cacheName: name}))
      await caches.delete(name);
  }
}

// A page's file from its build's cache: a page opened now from the newest, its
// other requests (and its workers') from the one it was opened with.
async function respond(event) {
  const {request} = event;
  let version = request.mode === 'navigate' ? CACHE : await versionOf(event.clientId);
  if (version === null || !(await caches.has(version))) version = CACHE;
  if (event.resultingClientId) {
    await remember(event.resultingClientId, version);
    if (request.mode === 'navigate') event.waitUntil(forgetUnused(event.resultingClientId));
  }
  const cached = await caches.match(request, {cacheName: version, ignoreSearch: true});
  return cached || fetch(request);
}

self.addEventListener('install', event => event.waitUntil(install()));
self.addEventListener('activate', event => event.waitUntil(forgetUnused()));
// The site's own files (a link's fragment never reaches here); anything else
// from the network as usual.
self.addEventListener('fetch', event => {
  const {request} = event;
  if (request.method !== 'GET' || new URL(request.url).origin !== location.origin) return;
  event.respondWith(respond(event));
});
