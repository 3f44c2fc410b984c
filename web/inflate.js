// Deflate's decoder, zlib's stream (a PNG's image data) or the raw one (a share
// link's), into a buffer of the size expected and never a byte more: a stream
// that would unpack to more stops at that byte, however much more it holds. It
// pulls its input a piece at a time, so that no more of a file is read than the
// stream takes, and judges a stream as zlib does: its header, its blocks, the
// window its distances reach back into, its Adler-32.

export class InflateError extends Error {
  // `kind`: 'damaged', 'cut short' (the input ended first), 'short' (the stream
  // ended before the buffer was full) or 'long' (it holds more than the buffer).
  constructor(kind, message, written = 0) {
    super(message);
    this.kind = kind;
    this.written = written;  // how many bytes of the buffer it had filled
  }
}

const FAST_BITS = 10;
const CODE_LENGTH_ORDER = [16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15];
const LENGTH_BASE = [3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31, 35, 43, 51, 59, 67, 83, 99, 115,
                     131, 163, 195, 227, 258];
const LENGTH_EXTRA = [0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0];
const DISTANCE_BASE = [1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129, 193, 257, 385, 513, 769, 1025, 1537,
                       2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577];
const DISTANCE_EXTRA = [0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12,
                        13, 13];

const damaged = message => new InflateError('damaged', message);

// A canonical Huffman code: a table of FAST_BITS bits (symbol << 4 | length, 0
// for a longer code) and, for the longer codes, the counts and symbols by length.
class Code {
  // `allowIncomplete`: zlib takes an incomplete code only where its longest
  // length is 1 (one distance, say), or where it has no code at all.
  constructor(lengths, allowIncomplete) {
    const counts = new Uint16Array(16);
    for (const length of lengths) counts[length]++;
    counts[0] = 0;
    let left = 1, longest = 0;
    for (let length = 1; length <= 15; length++) {
      left = (left << 1) - counts[length];
      if (left < 0) throw damaged('an over-subscribed code');
      if (counts[length] > 0) longest = length;
    }
    if (left > 0 && longest > 0 && !(allowIncomplete && longest === 1)) throw damaged('an incomplete code');
    this.empty = longest === 0;
    const offsets = new Uint16Array(16);
    for (let length = 1; length < 15; length++) offsets[length + 1] = offsets[length] + counts[length];
    this.symbols = new Uint16Array(lengths.length);
    for (let symbol = 0; symbol < lengths.length; symbol++)
      if (lengths[symbol] !== 0) this.symbols[offsets[lengths[symbol]]++] = symbol;
    this.counts = counts;
    this.fast = new Uint16Array(1 << FAST_BITS);
    let code = 0;
    const next = new Uint16Array(16);
    for (let length = 1; length <= 15; length++) {
      code = (code + counts[length - 1]) << 1;
      next[length] = code;
    }
    for (let symbol = 0; symbol < lengths.length; symbol++) {
      const length = lengths[symbol];
      if (length === 0 || length > FAST_BITS) continue;
      let reversed = 0;
      for (let i = 0, c = next[length]++; i < length; i++, c >>= 1) reversed = (reversed << 1) | (c & 1);
      for (let at = reversed; at < 1 << FAST_BITS; at += 1 << length) this.fast[at] = (symbol << 4) | length;
    }
  }
}

let fixedLengths = null, fixedDistances = null;
function fixedCodes() {
  if (fixedLengths === null) {
    const lengths = new Uint8Array(288);
    lengths.fill(8, 0, 144);
    lengths.fill(9, 144, 256);
    lengths.fill(7, 256, 280);
    lengths.fill(8, 280, 288);
    fixedLengths = new Code(lengths, false);
    fixedDistances = new Code(new Uint8Array(32).fill(5), false);  // 30 and 31 invalid
  }
  return [fixedLengths, fixedDistances];
}

export function adler32(bytes) {
  let a = 1, b = 0;
  for (let at = 0; at < bytes.length;) {
    // No overflow of b before the modulo: 3800 bytes, four at a time.
    const end = Math.min(bytes.length, at + 3800), whole = at + ((end - at) & ~3);
    for (; at < whole; at += 4) {
      a += bytes[at];
      b += a;
      a += bytes[at + 1];
      b += a;
      a += bytes[at + 2];
      b += a;
      a += bytes[at + 3];
      b += a;
    }
    for (; at < end; at++) {
      a += bytes[at];
      b += a;
    }
    a %= 65521;
    b %= 65521;
  }
  return ((b << 16) | a) >>> 0;
}

// The bits of the input, least significant first, pulled a piece at a time.
class Bits {
  constructor(pull) {
    this.pull = pull;  // () => the next Uint8Array of input, or null at its end
    this.piece = new Uint8Array(0);
    this.at = 0;
    this.bits = 0;
    this.count = 0;
    this.before = 0;  // the input's bytes in the pieces before this one
    this.starts = [];  // where in the input each piece began
    this.full = -1;  // where the input was when the buffer was full
  }

  // The next byte of input, or -1 at its end.
  byte() {
    while (this.at === this.piece.length) {
      const next = this.pull();
      if (next === null) return -1;
      this.before += this.piece.length;
      this.starts.push(this.before);
      this.piece = next;
      this.at = 0;
    }
    return this.piece[this.at++];
  }

  // Where in the input the byte of the last bit taken is.
  position() {
    return Math.floor(((this.before + this.at) * 8 - this.count - 1) / 8);
  }

  // The number of the piece that held the input's byte `position`.
  pieceOf(position) {
    let low = 0, high = this.starts.length - 1;
    while (low < high) {
      const middle = (low + high + 1) >> 1;
      if (this.starts[middle] <= position) low = middle;
      else high = middle - 1;
    }
    return low;
  }

  // Makes sure of `n` bits (n <= 24); at the input's end, of what there is.
  fill(n) {
    while (this.count < n) {
      const byte = this.byte();
      if (byte < 0) return false;
      this.bits |= byte << this.count;
      this.count += 8;
    }
    return true;
  }

  take(n) {
    if (n === 0) return 0;
    if (!this.fill(n)) throw new InflateError('cut short', 'the image data ends mid-stream');
    const value = this.bits & ((1 << n) - 1);
    this.bits >>>= n;
    this.count -= n;
    return value;
  }

  // To the next whole byte.
  align() {
    this.bits >>>= this.count & 7;
    this.count -= this.count & 7;
  }

  decode(code) {
    this.fill(15);
    const entry = code.fast[this.bits & ((1 << FAST_BITS) - 1)];
    if (entry !== 0 && (entry & 15) <= this.count) {
      this.bits >>>= entry & 15;
      this.count -= entry & 15;
      return entry >> 4;
    }
    // A code longer than the table's, read a bit at a time (canonical order).
    let value = 0, first = 0, index = 0;
    for (let length = 1; length <= 15; length++) {
      if (length > this.count) throw new InflateError('cut short', 'the image data ends mid-stream');
      value |= (this.bits >>> (length - 1)) & 1;
      const count = code.counts[length];
      if (value - first < count) {
        this.bits >>>= length;
        this.count -= length;
        return code.symbols[index + value - first];
      }
      index += count;
      first = (first + count) << 1;
      value <<= 1;
    }
    throw damaged('an invalid code');
  }

  // How many bytes of the piece in hand are left over, whole bytes of the bit
  // buffer put back first.
  leftOver() {
    return this.piece.length - this.at + (this.count >> 3);
  }
}

function dynamicCodes(bits) {
  const lengthCount = bits.take(5) + 257, distanceCount = bits.take(5) + 1, codeLengthCount = bits.take(4) + 4;
  if (lengthCount > 286 || distanceCount > 30) throw damaged('too many length or distance symbols');
  const codeLengths = new Uint8Array(19);
  for (let i = 0; i < codeLengthCount; i++) codeLengths[CODE_LENGTH_ORDER[i]] = bits.take(3);
  const lengthsCode = new Code(codeLengths, false);
  if (lengthsCode.empty) throw damaged('no code lengths');
  const lengths = new Uint8Array(lengthCount + distanceCount);
  for (let i = 0; i < lengths.length;) {
    const symbol = bits.decode(lengthsCode);
    if (symbol < 16) {
      lengths[i++] = symbol;
      continue;
    }
    let repeat, value = 0;
    if (symbol === 16) {
      if (i === 0) throw damaged('a repeat with no length before it');
      value = lengths[i - 1];
      repeat = 3 + bits.take(2);
    } else {
      repeat = symbol === 17 ? 3 + bits.take(3) : 11 + bits.take(7);
    }
    if (i + repeat > lengths.length) throw damaged('too many code lengths');
    lengths.fill(value, i, i + repeat);
    i += repeat;
  }
  if (lengths[256] === 0) throw damaged('no end-of-block code');
  return [new Code(lengths.subarray(0, lengthCount), true), new Code(lengths.subarray(lengthCount), true)];
}

// The longest a match reaches past the bytes wanted before the inflater stops.
const LONGEST_MATCH = 258;

function inflatePrefix(pull, out, zlib) {
  const room = new Uint8Array(out.length + LONGEST_MATCH);
  try {
    inflate(pull, room, {zlib});
  } catch (error) {
    if (!(error instanceof InflateError && (error.kind === 'long' || error.kind === 'short') &&
          error.written >= out.length)) throw error;
  }
  out.set(room.subarray(0, out.length));
  return 0;
}

// A block of coded symbols into `out` from `at`; where the block ends. The bit
// buffer is held in locals here, where nearly all the time goes.
function codedBlock(bits, out, at, lengths, distances, window) {
  const size = out.length, mask = (1 << FAST_BITS) - 1;
  const lengthTable = lengths.fast, distanceTable = distances.fast;
  let b = bits.bits, n = bits.count, piece = bits.piece, pos = bits.at;
  for (;;) {
    if (n < 15) {
      if (pos + 2 <= piece.length) {
        b |= (piece[pos] << n) | (piece[pos + 1] << (n + 8));
        pos += 2;
        n += 16;
      } else {
        bits.bits = b, bits.count = n, bits.piece = piece, bits.at = pos;  // to the slow path
        bits.fill(15);
        b = bits.bits, n = bits.count, piece = bits.piece, pos = bits.at;
      }
    }
    let entry = lengthTable[b & mask], symbol;
    if (entry !== 0 && (entry & 15) <= n) {
      b >>>= entry & 15;
      n -= entry & 15;
      symbol = entry >> 4;
    } else {
      bits.bits = b, bits.count = n, bits.piece = piece, bits.at = pos;  // to the slow path
      symbol = bits.decode(lengths);
      b = bits.bits, n = bits.count, piece = bits.piece, pos = bits.at;
    }
    if (symbol < 256) {
      if (at === size) throw new InflateError('long', 'more image data than the image holds', at);
      out[at++] = symbol;
      if (at === size) {
        bits.bits = b, bits.count = n, bits.piece = piece, bits.at = pos;
        bits.full = bits.position();
      }
      continue;
    }
    if (symbol === 256) break;
    bits.bits = b, bits.count = n, bits.piece = piece, bits.at = pos;  // where any damage is found
    if (symbol > 285) throw damaged('an invalid length code');
    // Up to 5 bits of length, 15 of distance code, then up to 13 more.
    while (n < 24 && pos < piece.length) {
      b |= piece[pos++] << n;
      n += 8;
    }
    if (n < 20) {
      bits.bits = b, bits.count = n, bits.piece = piece, bits.at = pos;  // to the slow path
      bits.fill(20);
      b = bits.bits, n = bits.count, piece = bits.piece, pos = bits.at;
    }
    const lengthExtra = LENGTH_EXTRA[symbol - 257];
    if (lengthExtra > n) throw new InflateError('cut short', 'the image data ends mid-stream');
    const length = LENGTH_BASE[symbol - 257] + (b & ((1 << lengthExtra) - 1));
    b >>>= lengthExtra;
    n -= lengthExtra;
    if (distances.empty) {
      bits.bits = b, bits.count = n, bits.piece = piece, bits.at = pos;
      throw damaged('an invalid distance code');
    }
    entry = distanceTable[b & mask];
    let code;
    if (entry !== 0 && (entry & 15) <= n) {
      b >>>= entry & 15;
      n -= entry & 15;
      code = entry >> 4;
    } else {
      bits.bits = b, bits.count = n, bits.piece = piece, bits.at = pos;  // to the slow path
      code = bits.decode(distances);
      b = bits.bits, n = bits.count, piece = bits.piece, pos = bits.at;
    }
    if (code > 29) {
      bits.bits = b, bits.count = n, bits.piece = piece, bits.at = pos;
      throw damaged('an invalid distance code');
    }
    const distanceExtra = DISTANCE_EXTRA[code];
    while (n < 24 && pos < piece.length) {
      b |= piece[pos++] << n;
      n += 8;
    }
    if (n < distanceExtra) {
      bits.bits = b, bits.count = n, bits.piece = piece, bits.at = pos;  // to the slow path
      bits.fill(distanceExtra);
      b = bits.bits, n = bits.count, piece = bits.piece, pos = bits.at;
      if (n < distanceExtra) throw new InflateError('cut short', 'the image data ends mid-stream');
    }
    const distance = DISTANCE_BASE[code] + (b & ((1 << distanceExtra) - 1));
    b >>>= distanceExtra;
    n -= distanceExtra;
    if (distance > at || distance > window) {
      bits.bits = b, bits.count = n, bits.piece = piece, bits.at = pos;
      throw damaged('a distance too far back');
    }
    if (at + length > size) throw new InflateError('long', 'more image data than the image holds', at);
    if (distance >= length && length > 32) {
      out.copyWithin(at, at - distance, at - distance + length);
      at += length;
    } else {
      for (const end = at + length; at < end; at++) out[at] = out[at - distance];
    }
    if (at === size) {
      bits.bits = b, bits.count = n, bits.piece = piece, bits.at = pos;
      bits.full = bits.position();
    }
  }
  bits.bits = b, bits.count = n, bits.piece = piece, bits.at = pos;  // to the slow path
  return at;
}

// Unpacks the stream `pull` gives into `out`, which it must fill exactly, then
// end (its Adler-32 checked for zlib's). `options.zlib`: a zlib stream, else raw;
// `options.progress(done)` every few megabytes. Returns how many bytes of the
// last piece pulled the stream left unread; throws an InflateError.
//
// `options.prefix`: only the first out.length bytes are wanted, whatever follows.
// `options.asLibpng`: damage found once the buffer is full, beyond the piece of
// input that filled it, lets the stream pass as libpng lets it (it looks at the
// rest only once the image is whole, and then only warns); its pieces should be
// libpng's, of at most 8192 bytes and within a chunk.
export function inflate(pull, out, options = {}) {
  if (options.prefix) return inflatePrefix(pull, out, options.zlib);
  const bits = new Bits(pull);
  try {
    return inflateBits(bits, out, options);
  } catch (error) {
    const late = error instanceof InflateError && error.kind === 'damaged' && bits.full >= 0 &&
                 bits.pieceOf(bits.position()) !== bits.pieceOf(bits.full);
    if (options.asLibpng && late) return 0;
    throw error;
  }
}

function inflateBits(bits, out, options) {
  let window = 32768;
  if (options.zlib) {
    const method = bits.take(8), flags = bits.take(8);
    if (((method << 8) | flags) % 31 !== 0) throw damaged('an incorrect header check');
    if ((method & 15) !== 8) throw damaged('an unknown compression method');
    if ((method >> 4) > 7) throw damaged('an invalid window size');
    if (flags & 0x20) throw damaged('a preset dictionary');
    window = 1 << ((method >> 4) + 8);
  }
  const size = out.length;
  let at = 0, reported = 0, last = false;
  const tooLong = () => new InflateError('long', 'more image data than the image holds', at);
  while (!last) {
    last = bits.take(1) === 1;
    const type = bits.take(2);
    if (type === 0) {
      bits.align();
      const length = bits.take(16), check = bits.take(16);
      if ((length ^ 0xffff) !== check) throw damaged('a stored block of a damaged length');
      // What the bit buffer holds first, then straight from the pieces, up to
      // the buffer's end.
      let left = length;
      while (left > 0 && bits.count > 0) {
        if (at === size) throw tooLong();
        out[at++] = bits.take(8);
        left--;
        if (at === size) bits.full = bits.position();
      }
      while (left > 0) {
        if (at === size) throw tooLong();
        if (bits.at === bits.piece.length) {
          const byte = bits.byte();
          if (byte < 0) throw new InflateError('cut short', 'the image data ends mid-stream');
          bits.at--;
        }
        const run = Math.min(left, bits.piece.length - bits.at, size - at);
        out.set(bits.piece.subarray(bits.at, bits.at + run), at);
        bits.at += run;
        at += run;
        left -= run;
      }
      if (at === size && bits.full < 0) bits.full = bits.position();
    } else if (type === 1 || type === 2) {
      const [lengths, distances] = type === 1 ? fixedCodes() : dynamicCodes(bits);
      at = codedBlock(bits, out, at, lengths, distances, window);
    } else {
      throw damaged('an invalid block type');
    }
    if (options.progress && at - reported >= 1 << 22) {
      reported = at;
      options.progress(at);
    }
  }
  if (at < size) throw new InflateError('short', 'less image data than the image holds', at);
  if (options.zlib) {
    bits.align();
    // Written most significant byte first.
    const written = ((bits.take(8) << 24) | (bits.take(8) << 16) | (bits.take(8) << 8) | bits.take(8)) >>> 0;
    const sum = adler32(out);
    if (written !== sum) throw damaged('an incorrect data check');
  }
  return bits.leftOver();
}
