// A picture and its palette in the page's address: the pair's bytes compressed
// (a zlib stream, whose Adler-32 tells a damaged link from a whole one) and in
// base64url, after the '#', so that nothing of it goes to a server. Opening the
// address runs that very pair: `#n=NAME&p=DATA`. Links made before the check
// (`#name=NAME&pair=DATA`, raw deflate) still open.
//
// A link is read only as far as a pair goes: one longer than any pair's link
// can be is refused before anything of it is decoded, and its data is unpacked
// into a pair's bytes and never a byte more.

import {inflate, InflateError} from './inflate.js';
import {nameOrUnnamed, PAIR_BYTES, PICTURE_BYTES} from './pair.js';

export class LinkError extends Error {}

const DAMAGED = 'This link’s picture is damaged or cut short';
// The most a zlib stream makes of a pair however little it packs (zlib's
// bound), in base64url, and room for the fields' names and the longest name,
// each of its bytes escaped.
const LONGEST_PACKED = PAIR_BYTES + (PAIR_BYTES >> 12) + (PAIR_BYTES >> 14) + 13;
const LONGEST_FRAGMENT = Math.ceil(LONGEST_PACKED * 4 / 3) + 20 + 3 * 255;

function toBase64Url(bytes) {
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

function fromBase64Url(text) {
  if (!/^[A-Za-z0-9_-]*$/.test(text) || text.length % 4 === 1) throw new LinkError(DAMAGED);
  return Uint8Array.from(atob(text.replace(/-/g, '+').replace(/_/g, '/')), c => c.charCodeAt(0));
}

async function squeeze(bytes) {
  const stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream('deflate'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

// Exactly a pair's bytes, and nothing after the stream (its check value
// matching, for a zlib stream).
function unsqueeze(bytes, zlib) {
  const out = new Uint8Array(PAIR_BYTES);
  let given = false;
  try {
    const left = inflate(() => (given ? null : (given = true, bytes)), out, {zlib});
    if (left > 0) throw new LinkError(DAMAGED);
  } catch (error) {
    if (error instanceof InflateError) throw new LinkError(DAMAGED);
    throw error;
  }
  return out;
}

// The fragment that holds the pair {name, vga, pal}.
export async function pairFragment({name, vga, pal}) {
  const bytes = new Uint8Array(PAIR_BYTES);
  bytes.set(vga, 0);
  bytes.set(pal, PICTURE_BYTES);
  return `#n=${encodeURIComponent(name)}&p=${toBase64Url(await squeeze(bytes))}`;
}

// The pair {name, vga, pal} of an address's fragment; null when it holds no
// pair; a LinkError (its message for the page) when it holds a damaged one or
// one longer than any pair's.
export async function pairFromFragment(fragment) {
  if (fragment.length > LONGEST_FRAGMENT)
    throw new LinkError('This link is longer than any picture’s can be: it was not read');
  const fields = new URLSearchParams(fragment.replace(/^#/, ''));
  const checked = fields.has('p');
  if (!checked && !fields.has('pair')) return null;
  const bytes = unsqueeze(fromBase64Url(fields.get(checked ? 'p' : 'pair')), checked);
  return {
    name: nameOrUnnamed(fields.get(checked ? 'n' : 'name') || ''),
    vga: bytes.slice(0, PICTURE_BYTES),
    pal: bytes.slice(PICTURE_BYTES),
  };
}
