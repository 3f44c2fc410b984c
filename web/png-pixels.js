// A PNG's own pixels as the command line's converter reads them: straight (not
// premultiplied) RGBA, 8 bits a channel, no colour management. A browser's own
// decoders give a canvas premultiplied pixels, which lose translucent colours.

const SIGNATURE = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
// Colour type -> samples a pixel.
const CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4};
const DEPTHS = {0: [1, 2, 4, 8, 16], 2: [8, 16], 3: [1, 2, 4, 8], 4: [8, 16], 6: [8, 16]};
// Adam7's passes: first column, first row, column step, row step.
const PASSES = [[0, 0, 8, 8], [4, 0, 8, 8], [0, 4, 4, 8], [2, 0, 4, 4], [0, 2, 2, 4], [1, 0, 2, 2],
                [0, 1, 1, 2]];

export class PngError extends Error {}

export function isPng(bytes) {
  return bytes.length >= 8 && SIGNATURE.every((byte, i) => bytes[i] === byte);
}

function chunks(bytes) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const found = {header: null, palette: null, transparency: null, data: []};
  for (let at = 8; at + 8 <= bytes.length;) {
    const length = view.getUint32(at);
    const kind = String.fromCharCode(...bytes.subarray(at + 4, at + 8));
    if (at + 12 + length > bytes.length) throw new PngError('cut short');
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (kind === 'IHDR') found.header = body;
    else if (kind === 'PLTE') found.palette = body;
    else if (kind === 'tRNS') found.transparency = body;
    else if (kind === 'IDAT') found.data.push(body);
    else if (kind === 'IEND') return found;
    at += 12 + length;
  }
  if (found.header !== null && found.data.length > 0) return found;  // no IEND: what there is
  throw new PngError('cut short');
}

async function inflate(parts, expected) {
  const stream = new Blob(parts).stream().pipeThrough(new DecompressionStream('deflate'));
  const reader = stream.getReader();
  const out = new Uint8Array(expected);
  let at = 0;
  try {
    for (;;) {
      const {done, value} = await reader.read();
      if (done) break;
      const room = Math.min(value.length, expected - at);
      out.set(value.subarray(0, room), at);
      at += room;
      if (at === expected) break;
    }
  } catch (error) {
    if (at < expected) throw new PngError('damaged image data');
  } finally {
    reader.cancel().catch(() => {});
  }
  if (at < expected) throw new PngError('cut short');
  return out;
}

// Undoes the rows' filters in place; `rows` starts with each row's filter byte.
function unfilter(rows, rowBytes, height, step) {
  let previous = new Uint8Array(rowBytes);
  for (let y = 0; y < height; y++) {
    const start = y * (rowBytes + 1);
    const kind = rows[start];
    const line = rows.subarray(start + 1, start + 1 + rowBytes);
    for (let x = 0; x < rowBytes; x++) {
      const left = x >= step ? line[x - step] : 0, up = previous[x];
      const corner = x >= step ? previous[x - step] : 0;
      let add;
      if (kind === 0) add = 0;
      else if (kind === 1) add = left;
      else if (kind === 2) add = up;
      else if (kind === 3) add = (left + up) >> 1;
      else if (kind === 4) {
        const p = left + up - corner;
        const pa = Math.abs(p - left), pb = Math.abs(p - up), pc = Math.abs(p - corner);
        add = pa <= pb && pa <= pc ? left : pb <= pc ? up : corner;
      } else {
        throw new PngError(`unknown row filter ${kind}`);
      }
      line[x] = (line[x] + add) & 0xff;
    }
    previous = line;
  }
}

// {width, height, data}: the image as straight RGBA. `checkSize(width, height)`
// throws for an image too large to decode.
export async function decodePng(bytes, checkSize) {
  const {header, palette, transparency, data} = chunks(bytes);
  if (header === null || header.length < 13) throw new PngError('no header');
  const view = new DataView(header.buffer, header.byteOffset, header.byteLength);
  const width = view.getUint32(0), height = view.getUint32(4);
  const depth = header[8], type = header[9], interlaced = header[12] === 1;
  if (!(type in CHANNELS) || !DEPTHS[type].includes(depth) || header[10] !== 0 || header[11] !== 0 ||
      header[12] > 1 || width === 0 || height === 0)
    throw new PngError('an unknown kind of PNG');
  checkSize(width, height);
  if (type === 3 && palette === null) throw new PngError('no palette');
  const channels = CHANNELS[type], bits = channels * depth;
  const step = Math.max(1, bits >> 3);
  const passes = (interlaced ? PASSES : [[0, 0, 1, 1]]).map(([x0, y0, dx, dy]) => {
    const columns = Math.ceil((width - x0) / dx), rows = Math.ceil((height - y0) / dy);
    return {x0, y0, dx, dy, columns, rows, rowBytes: Math.ceil(columns * bits / 8)};
  }).filter(pass => pass.columns > 0 && pass.rows > 0);
  const expected = passes.reduce((sum, pass) => sum + pass.rows * (pass.rowBytes + 1), 0);
  const raw = await inflate(data, expected);

  const levels = (1 << depth) - 1;
  // A sample as 8 bits: low depths spread over 0..255, 16 bits rounded.
  const eight = depth === 16 ? v => Math.floor(v / 257 + 0.5) : v => depth === 8 ? v : v * 255 / levels;
  const keyed = transparency === null || type === 3 ? null :
      Array.from({length: transparency.length >> 1}, (_, i) => (transparency[2 * i] << 8) | transparency[2 * i + 1]);
  const out = new Uint8ClampedArray(width * height * 4);
  let at = 0;
  for (const pass of passes) {
    const rows = raw.subarray(at, at + pass.rows * (pass.rowBytes + 1));
    at += rows.length;
    unfilter(rows, pass.rowBytes, pass.rows, step);
    const sample = (line, index) => {
      if (depth === 16) return (line[index * 2] << 8) | line[index * 2 + 1];
      if (depth === 8) return line[index];
      const bit = index * depth;
      return (line[bit >> 3] >> (8 - depth - (bit & 7))) & levels;
    };
    for (let y = 0; y < pass.rows; y++) {
      const line = rows.subarray(y * (pass.rowBytes + 1) + 1, (y + 1) * (pass.rowBytes + 1));
      for (let x = 0; x < pass.columns; x++) {
        const s = x * channels;
        let r, g, b, a;
        if (type === 3) {
          const index = sample(line, x);
          const known = index * 3 + 2 < palette.length;
          r = known ? palette[index * 3] : 0;
          g = known ? palette[index * 3 + 1] : 0;
          b = known ? palette[index * 3 + 2] : 0;
          a = transparency !== null && index < transparency.length ? transparency[index] : 255;
        } else if (type === 0 || type === 4) {
          const grey = sample(line, s);
          r = g = b = eight(grey);
          a = type === 4 ? eight(sample(line, s + 1)) : keyed !== null && grey === keyed[0] ? 0 : 255;
        } else {
          const red = sample(line, s), green = sample(line, s + 1), blue = sample(line, s + 2);
          r = eight(red);
          g = eight(green);
          b = eight(blue);
          a = type === 6 ? eight(sample(line, s + 3)) :
              keyed !== null && keyed.length >= 3 && red === keyed[0] && green === keyed[1] &&
              blue === keyed[2] ? 0 : 255;
        }
        const o = ((pass.y0 + y * pass.dy) * width + pass.x0 + x * pass.dx) * 4;
        out[o] = r;
        out[o + 1] = g;
        out[o + 2] = b;
        out[o + 3] = a;
      }
    }
  }
  return {width, height, data: out};
}
