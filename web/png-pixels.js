// A PNG's own pixels as the command line's converter reads them: straight (not
// premultiplied) RGBA, 8 bits a channel, refused where it refuses the file as
// damaged, and its colours as its image library gives them: linear light (a
// gamma above 0.75 and no sRGB chunk) made sRGB, else as they are. A browser's
// own decoders give a canvas premultiplied, colour-managed pixels.

import {inflate, InflateError} from './inflate.js';
import {isPngSignature, PngError, readChunks} from './png-chunks.js';

export {PngError};

// Colour type -> samples a pixel.
const CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4};
// Adam7's passes: first column, first row, column step, row step.
const PASSES = [[0, 0, 8, 8], [4, 0, 8, 8], [0, 4, 4, 8], [2, 0, 4, 4], [0, 2, 2, 4], [1, 0, 2, 2],
                [0, 1, 1, 2]];

export const isPng = isPngSignature;

// A source over bytes in memory, for readChunks.
export function bytesSource(bytes) {
  return {size: bytes.length, read: (offset, length) => bytes.subarray(offset, offset + length)};
}

function passesOf({width, height, depth, type, interlaced}) {
  const bits = CHANNELS[type] * depth;
  return (interlaced ? PASSES : [[0, 0, 1, 1]]).map(([x0, y0, dx, dy]) => {
    const columns = Math.ceil((width - x0) / dx), rows = Math.ceil((height - y0) / dy);
    return {x0, y0, dx, dy, columns, rows, rowBytes: Math.ceil(columns * bits / 8)};
  }).filter(pass => pass.columns > 0 && pass.rows > 0);
}

// Undoes the rows' filters in place; `rows` has each row after its filter byte.
// The first `step` bytes of a row have no left neighbour, the first row no row
// above: their loops are apart from the rest.
function unfilter(rows, rowBytes, height, step) {
  let up = -1;  // where the row above starts, none for the first
  for (let y = 0; y < height; y++) {
    const start = y * (rowBytes + 1) + 1, kind = rows[start - 1], end = start + rowBytes;
    const edge = Math.min(end, start + step);
    if (kind > 4) throw new PngError(`an unknown row filter (${kind})`);
    if (kind === 1 || (kind === 4 && up < 0)) {
      // Sub (and Paeth with no row above, which predicts the left byte)
      for (let x = edge; x < end; x++) rows[x] = (rows[x] + rows[x - step]) & 0xff;
    } else if (kind === 2 && up >= 0) {
      for (let x = start, u = up; x < end; x++, u++) rows[x] = (rows[x] + rows[u]) & 0xff;
    } else if (kind === 3) {
      if (up < 0) {
        for (let x = edge; x < end; x++) rows[x] = (rows[x] + (rows[x - step] >> 1)) & 0xff;
      } else {
        for (let x = start, u = up; x < edge; x++, u++) rows[x] = (rows[x] + (rows[u] >> 1)) & 0xff;
        for (let x = edge, u = up + step; x < end; x++, u++)
          rows[x] = (rows[x] + ((rows[x - step] + rows[u]) >> 1)) & 0xff;
      }
    } else if (kind === 4) {
      for (let x = start, u = up; x < edge; x++, u++) rows[x] = (rows[x] + rows[u]) & 0xff;
      for (let x = edge, u = up + step; x < end; x++, u++) {
        const left = rows[x - step], above = rows[u], corner = rows[u - step];
        const p = left + above - corner;
        const pa = p > left ? p - left : left - p, pb = p > above ? p - above : above - p;
        const pc = p > corner ? p - corner : corner - p;
        rows[x] = (rows[x] + (pa <= pb && pa <= pc ? left : pb <= pc ? above : corner)) & 0xff;
      }
    }
    up = start;
  }
}

// The image library's 16-bit sample as 8 bits (its ScaleQuantumToChar).
const eightOf = v => ((v + 128) - ((v + 128) >> 8)) >> 8;

// Linear light to sRGB as the image library does it on its 16-bit samples.
function encodeSrgb(sample16) {
  const value = sample16 <= 0.0031306684425005883 * 65535 ? Math.fround(12.92) * sample16 :
      65535 * (1.055 * Math.pow(sample16 / 65535, 1 / 2.4) - 0.055);
  return value <= 0 ? 0 : value >= 65535 ? 65535 : Math.floor(value + 0.5);
}

// A sample of `depth` bits as the 8 bits the converter gets: a table for each
// sample value.
function samplesTable(depth, linear) {
  const levels = (1 << depth) - 1, table = new Uint8Array(levels + 1);
  for (let v = 0; v <= levels; v++) {
    const wide = depth === 16 ? v : v * 65535 / levels;
    table[v] = eightOf(linear ? encodeSrgb(wide) : wide);
  }
  return table;
}

// Writes one pass's unfiltered rows into the RGBA image.
function placePass(image, pass, rows, found) {
  const {header: {width, depth, type}, palette, transparency, linear} = found;
  const channels = CHANNELS[type], levels = (1 << depth) - 1;
  const eight = type === 3 ? paletteColours(palette, transparency, linear) : samplesTable(depth, linear);
  const colours = type === 3 ? eight.length >> 2 : 0;
  const key = transparency === null || type === 3 ? [-1, -1, -1] :
      Array.from({length: transparency.length >> 1}, (_, i) => (transparency[2 * i] << 8) | transparency[2 * i + 1]);
  const [key0, key1, key2] = key;
  // Written through plain bytes: a clamped array's stores cost more.
  const out = new Uint8Array(image.data.buffer), stride = pass.dx * 4;
  const words = new Uint32Array(image.data.buffer);
  const asIs = depth === 8 && !linear;
  // The samples of a row of 16 or fewer than 8 bits, unpacked.
  const unpacked = depth === 8 ? null : new Uint16Array(pass.columns * channels);
  for (let y = 0; y < pass.rows; y++) {
    let line = (pass.rowBytes + 1) * y + 1, samples = rows;
    if (unpacked !== null) {
      unpack(rows, line, unpacked, depth, levels);
      samples = unpacked;
      line = 0;
    }
    let o = ((pass.y0 + y * pass.dy) * width + pass.x0) * 4;
    const end = line + pass.columns * channels;
    if (type === 3) {
      for (let s = line; s < end; s++, o += stride) {
        const index = samples[s];
        if (index >= colours) throw new PngError('a palette index beyond the palette');
        out[o] = eight[index * 4];
        out[o + 1] = eight[index * 4 + 1];
        out[o + 2] = eight[index * 4 + 2];
        out[o + 3] = eight[index * 4 + 3];
      }
    } else if (type === 0) {
      for (let s = line; s < end; s++, o += stride) {
        const grey = samples[s];
        out[o] = out[o + 1] = out[o + 2] = eight[grey];
        out[o + 3] = grey === key0 ? 0 : 255;
      }
    } else if (type === 4) {
      for (let s = line; s < end; s += 2, o += stride) {
        out[o] = out[o + 1] = out[o + 2] = eight[samples[s]];
        out[o + 3] = alphaOf(samples[s + 1], depth);
      }
    } else if (type === 2 && asIs && key0 < 0 && littleEndian) {
      // A pixel a store, its bytes R, G, B, 255 in memory.
      for (let s = line, p = o >> 2, step = stride >> 2; s < end; s += 3, p += step)
        words[p] = samples[s] | (samples[s + 1] << 8) | (samples[s + 2] << 16) | 0xff000000;
    } else if (type === 6 && asIs && littleEndian) {
      for (let s = line, p = o >> 2, step = stride >> 2; s < end; s += 4, p += step)
        words[p] = samples[s] | (samples[s + 1] << 8) | (samples[s + 2] << 16) | (samples[s + 3] << 24);
    } else if (type === 2) {
      for (let s = line; s < end; s += 3, o += stride) {
        const red = samples[s], green = samples[s + 1], blue = samples[s + 2];
        out[o] = eight[red];
        out[o + 1] = eight[green];
        out[o + 2] = eight[blue];
        out[o + 3] = red === key0 && green === key1 && blue === key2 ? 0 : 255;
      }
    } else {
      for (let s = line; s < end; s += 4, o += stride) {
        out[o] = eight[samples[s]];
        out[o + 1] = eight[samples[s + 1]];
        out[o + 2] = eight[samples[s + 2]];
        out[o + 3] = alphaOf(samples[s + 3], depth);
      }
    }
  }
}

// A row's samples of 16 bits, or of 1, 2 or 4 packed in bytes, one apiece.
function unpack(rows, line, samples, depth, levels) {
  if (depth === 16) {
    for (let i = 0, at = line; i < samples.length; i++, at += 2) samples[i] = (rows[at] << 8) | rows[at + 1];
    return;
  }
  const perByte = 8 / depth;
  for (let i = 0; i < samples.length; i++)
    samples[i] = (rows[line + Math.floor(i / perByte)] >> (8 - depth * (i % perByte + 1))) & levels;
}

const littleEndian = new Uint8Array(new Uint32Array([1]).buffer)[0] === 1;

// Alpha is never made sRGB.
const alphaOf = (value, depth) => (depth === 16 ? eightOf(value) : value);

// The palette's colours as RGBA, its alphas from tRNS.
function paletteColours(palette, transparency, linear) {
  const count = palette.length / 3, colours = new Uint8Array(count * 4);
  const eight = samplesTable(8, linear);
  for (let i = 0; i < count; i++) {
    colours[i * 4] = eight[palette[i * 3]];
    colours[i * 4 + 1] = eight[palette[i * 3 + 1]];
    colours[i * 4 + 2] = eight[palette[i * 3 + 2]];
    colours[i * 4 + 3] = transparency !== null && i < transparency.length ? transparency[i] : 255;
  }
  return colours;
}

// {width, height, data}: the image as straight RGBA, from `source` ({size,
// read(offset, length)}, read a window at a time). `checkSize(width, height)`
// throws for an image too large to decode; `progress(fraction)` now and then.
// Throws a PngError for a file the command line refuses (or one the page
// refuses by a bound of its own, error.bound).
export function decodePng(source, checkSize, progress = () => {}) {
  const found = readChunks(source, (found, data) => {
    const {header} = found;
    checkSize(header.width, header.height);
    const passes = passesOf(header);
    const expected = passes.reduce((sum, pass) => sum + pass.rows * (pass.rowBytes + 1), 0);
    const raw = new Uint8Array(expected);
    try {
      inflate(data.pull, raw, {zlib: true, asLibpng: true, progress: done => progress(0.8 * done / expected)});
    } catch (error) {
      if (!(error instanceof InflateError)) throw error;
      if (error.kind === 'long') throw new PngError('more image data than the image holds', true);
      throw new PngError(error.kind === 'damaged' ? `damaged image data (${error.message})` : error.message);
    }
    return {passes, raw};
  });
  const {header: {width, height, depth, type}} = found;
  const image = {width, height, data: new Uint8ClampedArray(width * height * 4)};
  const step = Math.max(1, (CHANNELS[type] * depth) >> 3);
  let at = 0;
  for (const pass of found.image.passes) {
    const rows = found.image.raw.subarray(at, at + pass.rows * (pass.rowBytes + 1));
    at += rows.length;
    unfilter(rows, pass.rowBytes, pass.rows, step);
    placePass(image, pass, rows, found);
  }
  progress(1);
  return image;
}
