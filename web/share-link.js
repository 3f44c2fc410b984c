// A picture and its palette in the page's address: the pair's bytes compressed
// (deflate, raw) and in base64url, after the '#', so that nothing of it goes to
// a server. Opening the address runs that very pair.

import {nameOrUnnamed, PAIR_BYTES, PICTURE_BYTES} from './pair.js';

export class LinkError extends Error {}

function toBase64Url(bytes) {
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

function fromBase64Url(text) {
  if (!/^[A-Za-z0-9_-]*$/.test(text) || text.length % 4 === 1) throw new LinkError('not base64url');
  return Uint8Array.from(atob(text.replace(/-/g, '+').replace(/_/g, '/')), c => c.charCodeAt(0));
}

async function squeeze(bytes) {
  const stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream('deflate-raw'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

// At most one byte more than a pair: a link that unpacks to more is damaged,
// however much more it would make.
async function unsqueeze(bytes) {
  const reader = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate-raw')).getReader();
  const out = new Uint8Array(PAIR_BYTES + 1);
  let at = 0;
  try {
    for (;;) {
      const {done, value} = await reader.read();
      if (done) break;
      const room = Math.min(value.length, out.length - at);
      out.set(value.subarray(0, room), at);
      at += room;
      if (at === out.length) break;
    }
  } catch (error) {
    throw new LinkError('damaged');
  } finally {
    reader.cancel().catch(() => {});
  }
  if (at !== PAIR_BYTES) throw new LinkError(at > PAIR_BYTES ? 'too long' : 'cut short');
  return out.subarray(0, PAIR_BYTES);
}

// The fragment that holds the pair {name, vga, pal}.
export async function pairFragment({name, vga, pal}) {
  const bytes = new Uint8Array(PAIR_BYTES);
  bytes.set(vga, 0);
  bytes.set(pal, PICTURE_BYTES);
  return `#name=${encodeURIComponent(name)}&pair=${toBase64Url(await squeeze(bytes))}`;
}

// The pair {name, vga, pal} of an address's fragment; null when it holds no
// pair; a LinkError when it holds a damaged one.
export async function pairFromFragment(fragment) {
  const fields = new URLSearchParams(fragment.replace(/^#/, ''));
  if (!fields.has('pair')) return null;
  const bytes = await unsqueeze(fromBase64Url(fields.get('pair')));
  return {
    name: nameOrUnnamed(fields.get('name') || ''),
    vga: bytes.slice(0, PICTURE_BYTES),
    pal: bytes.slice(PICTURE_BYTES),
  };
}
