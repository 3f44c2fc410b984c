// A PNG file's chunks as the command line's converter reads them (libpng under
// its image library): in order, each checked where libpng checks it, a damaged
// critical chunk refusing the file, an ancillary one out of place or damaged left
// out, and what is kept of them: the header, the palette, the transparency, and
// whether the colours are linear light. The file is read a window at a time, so
// that a file at the page's size limit never lies in memory whole; the image
// data comes out as a stream for the inflater.

import {inflate, InflateError} from './inflate.js';

export class PngError extends Error {
  // `bound`: refused by a bound of the page's own, not as damaged.
  constructor(message, bound = false) {
    super(message);
    this.bound = bound;
  }
}

const SIGNATURE = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
// The image library refuses a smaller file before it looks at any chunk.
const SMALLEST_FILE = 61;
// The most chunks a file may have, and the most of them that are empty: a
// photograph has a dozen or a few thousand, a file of millions of them only
// costs time.
export const MOST_CHUNKS = 1 << 20;
export const MOST_EMPTY_CHUNKS = 10000;
const WINDOW_BYTES = 1 << 20;
// How much of an IDAT chunk libpng hands its inflater at a time.
const LIBPNG_READ_BYTES = 8192;
// A PNG's four-byte numbers (lengths, sides, chromaticities) go up to 2^31 - 1.
const LARGEST_NUMBER = 0x7fffffff;
// Colour type -> the depths it takes.
const DEPTHS = {0: [1, 2, 4, 8, 16], 2: [8, 16], 3: [1, 2, 4, 8], 4: [8, 16], 6: [8, 16]};
// The gamma (times 100000) a reader takes, and above which the image library
// reads the colours as linear light.
const GAMMA_RANGE = [16, 625000000];
const LINEAR_ABOVE = 75000;

// CRC-32 by eight tables, eight bytes a step.
const CRC_TABLES = (() => {
  const tables = new Int32Array(8 * 256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    tables[n] = c;
  }
  for (let n = 0; n < 256; n++) {
    for (let t = 1; t < 8; t++) {
      const before = tables[(t - 1) * 256 + n];
      tables[t * 256 + n] = (before >>> 8) ^ tables[before & 0xff];
    }
  }
  return tables;
})();

// The running CRC (not yet inverted: start with -1, end with ~) over `bytes`.
export function crcOf(crc, bytes) {
  const t = CRC_TABLES;
  let at = 0;
  const whole = bytes.length & ~7;
  for (; at < whole; at += 8) {
    const low = crc ^ (bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (bytes[at + 3] << 24));
    crc = t[1792 + (low & 0xff)] ^ t[1536 + ((low >>> 8) & 0xff)] ^ t[1280 + ((low >>> 16) & 0xff)] ^
          t[1024 + (low >>> 24)] ^ t[768 + bytes[at + 4]] ^ t[512 + bytes[at + 5]] ^ t[256 + bytes[at + 6]] ^
          t[bytes[at + 7]];
  }
  for (; at < bytes.length; at++) crc = t[(crc ^ bytes[at]) & 0xff] ^ (crc >>> 8);
  return crc;
}

// A file read through `source` ({size, read(offset, length) -> Uint8Array}) a
// window at a time.
class Reader {
  constructor(source) {
    this.source = source;
    this.size = source.size;
    this.window = new Uint8Array(0);
    this.windowAt = 0;
  }

  // `length` bytes at `offset` (at most a window's), all inside the file.
  bytes(offset, length) {
    if (offset < this.windowAt || offset + length > this.windowAt + this.window.length) {
      this.windowAt = offset;
      this.window = this.source.read(offset, Math.max(length, Math.min(WINDOW_BYTES, this.size - offset)));
    }
    return this.window.subarray(offset - this.windowAt, offset - this.windowAt + length);
  }

  // The bytes from `offset` to `end` a window at a time.
  *pieces(offset, end) {
    for (let at = offset; at < end;) {
      const length = Math.min(WINDOW_BYTES, end - at);
      yield this.bytes(at, length);
      at += length;
    }
  }
}

const isLetter = byte => (byte >= 0x41 && byte <= 0x5a) || (byte >= 0x61 && byte <= 0x7a);
const isCritical = kind => kind.charCodeAt(0) < 0x61;

// One chunk's place: {kind, length, body (the offset of its data), next}.
function chunkAt(reader, at) {
  if (at + 8 > reader.size) throw new PngError('the file is cut short');
  const head = reader.bytes(at, 8);
  const length = ((head[0] << 24) | (head[1] << 16) | (head[2] << 8) | head[3]) >>> 0;
  if (length > LARGEST_NUMBER) throw new PngError('a chunk longer than a PNG takes');
  for (let i = 4; i < 8; i++)
    if (!isLetter(head[i])) throw new PngError('a chunk of an invalid type');
  const kind = String.fromCharCode(head[4], head[5], head[6], head[7]);
  if (at + 12 + length > reader.size) throw new PngError(`the file is cut short in its ${kind} chunk`);
  return {kind, length, body: at + 8, next: at + 12 + length};
}

function crcMatches(reader, chunk) {
  let crc = crcOf(-1, reader.bytes(chunk.body - 4, 4));
  for (const piece of reader.pieces(chunk.body, chunk.body + chunk.length)) crc = crcOf(crc, piece);
  const stored = reader.bytes(chunk.body + chunk.length, 4);
  return (~crc >>> 0) === (((stored[0] << 24) | (stored[1] << 16) | (stored[2] << 8) | stored[3]) >>> 0);
}

// A small chunk's data, its check value right; null when wrong.
function checkedBody(reader, chunk) {
  if (!crcMatches(reader, chunk)) return null;
  return reader.bytes(chunk.body, chunk.length).slice();
}

function mustMatch(reader, chunk) {
  if (!crcMatches(reader, chunk)) throw new PngError(`the ${chunk.kind} chunk's check value is wrong`);
}

const word = (bytes, at) => ((bytes[at] << 24) | (bytes[at + 1] << 16) | (bytes[at + 2] << 8) | bytes[at + 3]) >>> 0;

function readHeader(reader, chunk) {
  if (chunk.kind !== 'IHDR') throw new PngError('no header chunk first');
  if (chunk.length !== 13) throw new PngError('a header chunk of the wrong size');
  const body = checkedBody(reader, chunk);
  if (body === null) throw new PngError('the IHDR chunk\'s check value is wrong');
  const header = {width: word(body, 0), height: word(body, 4), depth: body[8], type: body[9],
                  interlaced: body[12] === 1};
  if (header.width === 0 || header.height === 0 || header.width > LARGEST_NUMBER || header.height > LARGEST_NUMBER)
    throw new PngError('an image with no width or height, or one wider or taller than any PNG');
  if (!(header.type in DEPTHS) || !DEPTHS[header.type].includes(header.depth))
    throw new PngError('an unknown colour type or depth');
  if (body[10] !== 0 || body[11] !== 0 || body[12] > 1)
    throw new PngError('an unknown compression, filter or interlace method');
  return header;
}

// What the chunks before the image data leave: {palette, transparency, linear}.
function beforeImageData(reader, header, chunk, count) {
  const found = {palette: null, seenPalette: false, transparency: null, colour: new ColourChunks(header)};
  for (;;) {
    const {kind} = chunk;
    if (kind === 'IDAT') break;
    if (kind === 'IHDR') throw new PngError('a second header chunk');
    if (kind === 'IEND') throw new PngError('no image data');
    if (kind === 'PLTE') {
      if (found.seenPalette) throw new PngError('a second palette');
      found.seenPalette = true;
      mustMatch(reader, chunk);
      const entries = chunk.length / 3;
      if (chunk.length === 0 || (header.type === 3 && (chunk.length % 3 !== 0 || entries > 1 << header.depth)))
        throw new PngError('a palette of a wrong size');
      if (header.type === 3) found.palette = reader.bytes(chunk.body, chunk.length).slice();
    } else if (isCritical(kind)) {
      throw new PngError(`an unknown critical chunk (${kind})`);
    } else if (kind === 'tRNS') {
      transparency(reader, header, chunk, found);
    } else if (!found.seenPalette) {
      found.colour.read(reader, chunk);
    }
    chunk = counted(count, chunkAt(reader, chunk.next));
  }
  if (header.type === 3 && found.palette === null) throw new PngError('no palette before the image data');
  return {chunk, palette: found.palette, transparency: found.transparency, linear: found.colour.linear(),
          seenPalette: found.seenPalette};
}

// Counts a chunk against the bounds.
function counted(count, chunk) {
  if (++count.chunks > MOST_CHUNKS) throw new PngError(`more than ${MOST_CHUNKS} chunks`, true);
  if (chunk.length === 0 && ++count.empty > MOST_EMPTY_CHUNKS)
    throw new PngError(`more than ${MOST_EMPTY_CHUNKS} empty chunks`, true);
  return chunk;
}

// tRNS: the first whole one that fits the colour type, after the palette.
function transparency(reader, header, chunk, found) {
  const {length} = chunk;
  if (found.transparency !== null || header.type === 4 || header.type === 6) return;
  if (header.type === 3 && (found.palette === null || length === 0 || length > found.palette.length / 3)) return;
  if ((header.type === 0 && length !== 2) || (header.type === 2 && length !== 6)) return;
  found.transparency = checkedBody(reader, chunk);
}

// The colour chunks before the palette (gAMA, sRGB, cHRM, iCCP) as libpng
// keeps them: a whole gAMA in range, a whole sRGB, each the first of its kind.
// One that is whole but wrong (a gamma out of range or a second one, an
// unknown intent, impossible chromaticities or a second cHRM, a profile that
// does not fit) spoils every one after it, not those before; a second profile,
// or one after sRGB, is only left out. The image library reads the colours as
// linear light where the gamma is above 0.75 and there is no sRGB.
class ColourChunks {
  constructor(header) {
    this.header = header;
    this.spoilt = false;
    this.gamma = null;
    this.sRGB = false;
    this.chromaticities = false;
    this.profile = false;
  }

  linear() {
    return this.gamma !== null && this.gamma > LINEAR_ABOVE && !this.sRGB;
  }

  read(reader, chunk) {
    const {kind, length} = chunk;
    const sizes = {gAMA: [4, 4], sRGB: [1, 1], cHRM: [32, 32], iCCP: [14, 1 << 20]};
    if (!(kind in sizes) || length < sizes[kind][0] || length > sizes[kind][1] || this.spoilt) return;
    const body = checkedBody(reader, chunk);
    if (body === null) return;
    if (kind === 'gAMA') {
      const value = word(body, 0);
      if (value < GAMMA_RANGE[0] || value > GAMMA_RANGE[1] || this.gamma !== null) this.spoilt = true;
      else this.gamma = value;
    } else if (kind === 'sRGB') {
      if (body[0] > 3) this.spoilt = true;
      else this.sRGB = true;
    } else if (kind === 'cHRM') {
      // A value beyond 31 bits is no number to libpng: the chunk is left out.
      const values = Array.from({length: 8}, (_, i) => word(body, i * 4));
      if (values.some(value => value > LARGEST_NUMBER)) return;
      if (this.chromaticities || !possibleChromaticities(values)) this.spoilt = true;
      this.chromaticities = true;
    } else if (!this.sRGB && !this.profile && length >= 92) {
      // libpng wants 81 bytes of keyword room and 11 more
      if (profileFits(body, this.header)) this.profile = true;
      else this.spoilt = true;
    }
  }
}

// White and primaries (x, y times 100000) libpng can work with.
function possibleChromaticities([whiteX, whiteY, ...primaries]) {
  const one = 100000;
  if (whiteX > one || whiteY < 5 || whiteY > one - whiteX) return false;
  for (let i = 0; i < 6; i += 2)
    if (primaries[i] > one || primaries[i + 1] > one - primaries[i] || primaries[i + 1] === 0) return false;
  const [rx, ry, gx, gy, bx, by] = primaries.map(v => v / one);
  return Math.abs((gx - rx) * (by - ry) - (bx - rx) * (gy - ry)) > 1e-9;
}

// An iCCP chunk's keyword, compression method and profile: unpacked to the size
// its header gives (libpng reads no further, the stream's end and check value
// unread), with a signature, a colour space that fits the image's colour type
// and a tag table inside it.
function profileFits(body, header) {
  const end = body.indexOf(0);
  if (end < 1 || end > 79 || body[end + 1] !== 0) return false;
  const packed = body.subarray(end + 2);
  let first = new Uint8Array(132);
  try {
    inflate(onePiece(packed), first, {zlib: true, prefix: true});
  } catch (error) {
    if (error instanceof InflateError) return false;
    throw error;
  }
  const size = word(first, 0);
  if (size < 132 || size > 1 << 24) return false;
  const profile = new Uint8Array(size);
  try {
    inflate(onePiece(packed), profile, {zlib: true, prefix: true});
  } catch (error) {
    if (error instanceof InflateError) return false;
    throw error;
  }
  const text = (at, length) => String.fromCharCode(...profile.subarray(at, at + length));
  const space = text(16, 4), tags = word(profile, 128);
  if (text(36, 4) !== 'acsp' || !['XYZ ', 'Lab '].includes(text(20, 4))) return false;
  if (space !== (header.type & 2 ? 'RGB ' : 'GRAY') || tags > (size - 132) / 12) return false;
  for (let i = 0; i < tags; i++) {
    const at = word(profile, 132 + i * 12 + 4), length = word(profile, 132 + i * 12 + 8);
    if (at > size || length > size - at) return false;
  }
  return true;
}

function onePiece(bytes) {
  let given = false;
  return () => {
    if (given) return null;
    given = true;
    return bytes;
  };
}

// The image data: `pull()` for the inflater gives the IDAT chunks' data as
// libpng reads it (8192 bytes at most, within a chunk), each chunk's check
// value checked at its end, and null once the next chunk is something else. `finish()` reads to the end of the data the
// inflater left, and returns the chunk after the image data's chunks.
function imageData(reader, first, count) {
  let chunk = first, at = first.body, crc = crcOf(-1, reader.bytes(first.body - 4, 4)), over = false;
  const endChunk = () => {
    const stored = reader.bytes(chunk.body + chunk.length, 4);
    if ((~crc >>> 0) !== word(stored, 0)) throw new PngError('the IDAT chunk\'s check value is wrong');
  };
  const nextChunk = () => {
    endChunk();
    chunk = counted(count, chunkAt(reader, chunk.next));
    if (chunk.kind !== 'IDAT') {
      over = true;
      return false;
    }
    at = chunk.body;
    crc = crcOf(-1, reader.bytes(chunk.body - 4, 4));
    return true;
  };
  return {
    pull() {
      while (!over && at === chunk.body + chunk.length) {
        if (!nextChunk()) return null;
      }
      if (over) return null;
      const piece = reader.bytes(at, Math.min(LIBPNG_READ_BYTES, chunk.body + chunk.length - at));
      crc = crcOf(crc, piece);
      at += piece.length;
      return piece;
    },
    // The IDAT chunks after the stream's end: read, checked, left out.
    finish() {
      if (!over) {
        for (const piece of reader.pieces(at, chunk.body + chunk.length)) crc = crcOf(crc, piece);
        at = chunk.body + chunk.length;
        while (nextChunk()) {
          for (const piece of reader.pieces(chunk.body, chunk.body + chunk.length)) crc = crcOf(crc, piece);
          at = chunk.body + chunk.length;
        }
      }
      return chunk;
    },
  };
}

// The chunks after the image data, to the end chunk: damaged critical ones
// refuse the file, the others are left unread. A palette there is left out,
// every one, unless one came before the image data (then it is a second).
function afterImageData(reader, chunk, count, seenPalette) {
  for (;;) {
    const {kind} = chunk;
    if (kind === 'IEND') {
      mustMatch(reader, chunk);
      return;
    }
    if (kind === 'PLTE') {
      if (seenPalette) throw new PngError('a second palette');
      mustMatch(reader, chunk);
    } else if (kind === 'IDAT') {
      mustMatch(reader, chunk);
    } else if (kind === 'IHDR') {
      throw new PngError('a header chunk after the image data');
    } else if (isCritical(kind)) {
      throw new PngError(`an unknown critical chunk (${kind})`);
    }
    if (chunk.next === reader.size) throw new PngError('no end chunk');
    chunk = counted(count, chunkAt(reader, chunk.next));
  }
}

export function isPngSignature(bytes) {
  return bytes.length >= 8 && SIGNATURE.every((byte, i) => bytes[i] === byte);
}

// Reads the file's chunks: `unpack(header, data)` is handed the header and the
// image data's stream ({pull}) once the chunks before it are read, and must
// consume the stream; the file's chunks after it are read once it has. Returns
// {header, palette, transparency, linear} with what `unpack` returned as `image`.
export function readChunks(source, unpack) {
  if (source.size < SMALLEST_FILE) throw new PngError('insufficient image data in the file');
  const reader = new Reader(source);
  if (!isPngSignature(reader.bytes(0, 8))) throw new PngError('an improper image header');
  const count = {chunks: 0, empty: 0};
  let chunk = chunkAt(reader, 8);
  const header = readHeader(reader, chunk);
  const before = beforeImageData(reader, header, counted(count, chunkAt(reader, chunk.next)), count);
  const data = imageData(reader, before.chunk, count);
  const found = {header, palette: before.palette, transparency: before.transparency, linear: before.linear};
  found.image = unpack(found, data);
  chunk = data.finish();
  afterImageData(reader, chunk, count, before.seenPalette);
  return found;
}
