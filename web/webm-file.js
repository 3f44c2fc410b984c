// A WebM file of one video track from its encoded frames: the EBML header, the
// segment's info (its duration), the track (its codec, size, frame rate and
// colours), and a cluster from each key frame on holding the frames as simple
// blocks. Written whole at the end, so every size is known: no seeking, no
// unknown sizes.

const TIMECODE_SCALE_NS = 1000000;  // the file's times in ms

// An EBML element: its ID's bytes as they are, its size as a variable-length
// number, its contents.
function element(id, ...contents) {
  const body = join(contents);
  return join([bytesOfId(id), sizeNumber(body.length), body]);
}

function bytesOfId(id) {
  const bytes = [];
  for (let value = id; value > 0; value = Math.floor(value / 256)) bytes.unshift(value % 256);
  return Uint8Array.from(bytes);
}

// A size in the fewest bytes: n bytes hold 7n bits, the top ones all 1 left for
// "unknown".
function sizeNumber(size) {
  let length = 1;
  while (size >= 2 ** (7 * length) - 1) length++;
  const bytes = new Uint8Array(length);
  let value = size;
  for (let i = length - 1; i >= 0; i--) {
    bytes[i] = value % 256;
    value = Math.floor(value / 256);
  }
  bytes[0] |= 0x80 >> (length - 1);
  return bytes;
}

function unsigned(id, value) {
  const bytes = [];
  for (let rest = value; rest > 0 || bytes.length === 0; rest = Math.floor(rest / 256)) bytes.unshift(rest % 256);
  return element(id, Uint8Array.from(bytes));
}

function float(id, value) {
  const bytes = new Uint8Array(8);
  new DataView(bytes.buffer).setFloat64(0, value);
  return element(id, bytes);
}

function text(id, value) {
  return element(id, new TextEncoder().encode(value));
}

function join(parts) {
  const whole = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0));
  let at = 0;
  for (const part of parts) {
    whole.set(part, at);
    at += part.length;
  }
  return whole;
}

// `frames`: [{bytes, milliseconds, key}] in order, the first a key frame;
// `colour`: the Colour element's values (Matroska's, those of ISO/IEC 23091-4).
export function webmFile({codecId, width, height, framesPerSecond, frames, colour}) {
  const frameMs = 1000 / framesPerSecond;
  const header = element(0x1A45DFA3, unsigned(0x4286, 1), unsigned(0x42F7, 1), unsigned(0x42F2, 4),
                         unsigned(0x42F3, 8), text(0x4282, 'webm'), unsigned(0x4287, 4), unsigned(0x4285, 2));
  const info = element(0x1549A966, unsigned(0x2AD7B1, TIMECODE_SCALE_NS),
                       float(0x4489, frames.length * frameMs), text(0x4D80, 'Vistador'), text(0x5741, 'Vistador'));
  const video = element(0xE0, unsigned(0xB0, width), unsigned(0xBA, height),
                        element(0x55B0, unsigned(0x55B1, colour.matrix), unsigned(0x55B9, colour.range),
                                unsigned(0x55BA, colour.transfer), unsigned(0x55BB, colour.primaries)));
  const tracks = element(0x1654AE6B, element(0xAE, unsigned(0xD7, 1), unsigned(0x73C5, 1), unsigned(0x83, 1),
                                               text(0x86, codecId), unsigned(0x9C, 0),
                                               unsigned(0x23E383, Math.round(frameMs * 1e6)), video));
  const clusters = [];
  let cluster = null;
  const endCluster = () => {
    if (cluster !== null) clusters.push(element(0x1F43B675, unsigned(0xE7, cluster.start), ...cluster.blocks));
  };
  for (const frame of frames) {
    // A cluster's blocks are timed from its own time, by 16 bits.
    if (cluster === null || frame.key || frame.milliseconds - cluster.start > 30000) {
      endCluster();
      cluster = {start: frame.milliseconds, blocks: []};
    }
    const head = new Uint8Array(4);
    head[0] = 0x81;  // track 1
    new DataView(head.buffer).setInt16(1, frame.milliseconds - cluster.start);
    head[3] = frame.key ? 0x80 : 0;
    cluster.blocks.push(element(0xA3, head, frame.bytes));
  }
  endCluster();
  return join([header, element(0x18538067, info, tracks, ...clusters)]);
}
