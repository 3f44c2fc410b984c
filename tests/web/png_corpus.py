"""PNGs of every kind, whole and damaged, for the page's decoder against the
command line's: every colour type and depth, interlaced or not, every row
filter, keyed and palette transparency, the colour chunks (gAMA, sRGB, cHRM,
iCCP) in and out of place, and the faults a file can have (check values, cut
files, chunks in the wrong order, damaged image data).

Each case is (name, bytes, verdict): 'same' where the page must do as the
command line does (refuse it, or give its very pair), 'bound' where the page
refuses by a bound of its own a file the command line still reads."""

import random
import struct
import zlib

SIGNATURE = b'\x89PNG\r\n\x1a\n'
# Colour type -> (samples a pixel, the depths it takes)
KINDS = {0: (1, (1, 2, 4, 8, 16)), 2: (3, (8, 16)), 3: (1, (1, 2, 4, 8)), 4: (2, (8, 16)), 6: (4, (8, 16))}
ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def chunk(kind, body, crc=None):
    """A chunk; `crc` given replaces its check value."""
    check = zlib.crc32(kind + body) if crc is None else crc
    return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', check & 0xFFFFFFFF)


def header(width, height, depth, colour_type, interlaced=False, compression=0, filtering=0):
    return chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, depth, colour_type, compression, filtering,
                                      int(interlaced) if interlaced in (False, True) else interlaced))


def end():
    return chunk(b'IEND', b'')


def gamma(value):
    return chunk(b'gAMA', struct.pack('>I', value))


def chromaticities(*values):
    """cHRM of white x, y, red x, y, green x, y, blue x, y."""
    return chunk(b'cHRM', struct.pack('>8I', *(round(v * 100000) for v in values)))


SRGB_PRIMARIES = (0.3127, 0.329, 0.64, 0.33, 0.3, 0.6, 0.15, 0.06)
WIDE_PRIMARIES = (0.3127, 0.329, 0.7347, 0.2653, 0.1152, 0.8264, 0.1566, 0.0177)


def icc_profile(space=b'RGB '):
    """A small profile a reader takes: its header and one tag, whose data does not
    pack small (a reader wants 92 bytes of chunk at least)."""
    body = bytearray(256)
    struct.pack_into('>I', body, 0, len(body))
    body[12:16] = b'mntr'
    body[16:20] = space
    body[20:24] = b'XYZ '
    body[36:40] = b'acsp'
    struct.pack_into('>iii', body, 68, 63190, 65536, 54061)  # D50 in s15Fixed16
    struct.pack_into('>I4sII', body, 128, 1, b'zzzz', 144, 112)  # one tag, its data after it
    body[144:] = random.Random(3).randbytes(112)
    return bytes(body)


def profile_chunk(space=b'RGB ', check=None):
    """iCCP of the small profile; `check` replaces its stream's Adler-32."""
    packed = zlib.compress(icc_profile(space))
    if check is not None:
        packed = packed[:-4] + struct.pack('>I', check)
    return chunk(b'iCCP', b'profile\x00\x00' + packed)


def packed(values, depth):
    if depth == 16:
        return b''.join(struct.pack('>H', v) for v in values)
    if depth == 8:
        return bytes(values)
    per_byte = 8 // depth
    out = bytearray((len(values) + per_byte - 1) // per_byte)
    for i, v in enumerate(values):
        out[i // per_byte] |= v << (8 - depth * (i % per_byte + 1))
    return bytes(out)


def filtered(rows, bytes_per_pixel, first_filter=0):
    """The rows each behind a filter byte, the filters taking turns."""
    out, previous = bytearray(), bytes(len(rows[0])) if rows else b''
    for y, row in enumerate(rows):
        kind = (first_filter + y) % 5
        line = bytearray(len(row))
        for x, value in enumerate(row):
            left = row[x - bytes_per_pixel] if x >= bytes_per_pixel else 0
            up = previous[x]
            corner = previous[x - bytes_per_pixel] if x >= bytes_per_pixel else 0
            if kind == 0:
                predicted = 0
            elif kind == 1:
                predicted = left
            elif kind == 2:
                predicted = up
            elif kind == 3:
                predicted = (left + up) // 2
            else:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                predicted = left if pa <= pb and pa <= pc else up if pb <= pc else corner
            line[x] = (value - predicted) & 0xFF
        out += bytes([kind]) + line
        previous = row
    return bytes(out)


def image_data(width, height, depth, colour_type, samples, interlaced=False):
    """The filtered rows of `samples` (per row, per pixel, a tuple of sample values)."""
    channels = KINDS[colour_type][0]
    bytes_per_pixel = max(1, channels * depth // 8)
    raw = b''
    for x0, y0, dx, dy in (ADAM7 if interlaced else [(0, 0, 1, 1)]):
        rows = [packed([v for x in range(x0, width, dx) for v in samples[y][x]], depth)
                for y in range(y0, height, dy)]
        if rows and rows[0]:
            raw += filtered(rows, bytes_per_pixel, first_filter=x0 + y0)
    return raw


def samples_for(width, height, depth, colour_type, seed, levels=None):
    """Pixels that use the whole range of the depth, some of them repeated."""
    rng = random.Random(seed)
    channels = KINDS[colour_type][0]
    top = (levels or (1 << depth)) - 1
    return [[tuple(rng.choice((0, top, rng.randrange(top + 1))) for _ in range(channels))
             for _ in range(width)] for _ in range(height)]


def split(data, sizes):
    """IDAT chunks of `data` cut at `sizes` (cycled), the last one taking the rest."""
    chunks, at, i = [], 0, 0
    while at < len(data):
        size = sizes[i % len(sizes)]
        chunks.append(chunk(b'IDAT', data[at:at + size]))
        at += size
        i += 1
    return b''.join(chunks)


class Picture:
    """One image and the pieces of its file, to be put together whole or damaged."""

    def __init__(self, width, height, depth, colour_type, interlaced=False, seed=1, palette_size=None):
        self.width, self.height, self.depth, self.colour_type = width, height, depth, colour_type
        self.interlaced = interlaced
        rng = random.Random(seed * 7 + 3)
        self.palette_size = palette_size or (1 << depth if colour_type == 3 else 0)
        self.samples = samples_for(width, height, depth, colour_type, seed,
                                   levels=self.palette_size if colour_type == 3 else None)
        self.palette = bytes(rng.randrange(256) for _ in range(3 * self.palette_size))
        self.raw = image_data(width, height, depth, colour_type, self.samples, interlaced)
        self.stream = zlib.compress(self.raw, 9)

    def head(self):
        return header(self.width, self.height, self.depth, self.colour_type, self.interlaced)

    def plte(self):
        return chunk(b'PLTE', self.palette) if self.colour_type == 3 else b''

    def file(self, before_plte=b'', after_plte=b'', after_data=b'', data=None, tail=None):
        data = chunk(b'IDAT', self.stream) if data is None else data
        return (SIGNATURE + self.head() + before_plte + self.plte() + after_plte + data + after_data +
                (end() if tail is None else tail))


def deflate_stored(raw):
    """A zlib stream of stored blocks: its bytes can be cut anywhere."""
    out = b'\x78\x01'
    for at in range(0, len(raw), 65535):
        part = raw[at:at + 65535]
        last = at + 65535 >= len(raw)
        out += bytes([1 if last else 0]) + struct.pack('<HH', len(part), len(part) ^ 0xFFFF) + part
    return out + struct.pack('>I', zlib.adler32(raw))


def zeros_stream(size, raw=False):
    """A zlib stream (or a raw deflate one) of about `size` bytes that unpacks to
    a thousand times as many zeros: one flushed stretch of 16 MiB of zeros
    repeated, its Adler-32 worked out."""
    packer = zlib.compressobj(9, zlib.DEFLATED, -15 if raw else 15)
    stretch = bytes(16 << 20)
    head = packer.compress(stretch) + packer.flush(zlib.Z_SYNC_FLUSH)
    repeated = packer.compress(stretch) + packer.flush(zlib.Z_SYNC_FLUSH)
    count = max(0, (size - len(head)) // len(repeated))
    zeros = len(stretch) * (count + 1)
    if raw:
        return head + repeated * count + packer.flush()
    tail = packer.flush()[:-4] + struct.pack('>I', (zeros % 65521) << 16 | 1)
    return head + repeated * count + tail


def valid_kinds():
    cases = []
    for colour_type, (_, depths) in KINDS.items():
        for depth in depths:
            for interlaced in (False, True):
                name = f'type{colour_type}-depth{depth}' + ('-interlaced' if interlaced else '')
                picture = Picture(37, 29, depth, colour_type, interlaced, seed=colour_type * 100 + depth)
                cases.append((name, picture.file(), 'same'))
    # Images smaller than some interlace passes, and a palette shorter than the depth allows.
    for width, height in [(1, 1), (3, 2), (2, 7)]:
        picture = Picture(width, height, 8, 2, True, seed=width * 10 + height)
        cases.append((f'tiny-{width}x{height}-interlaced', picture.file(), 'same'))
    short = Picture(40, 24, 8, 3, palette_size=7, seed=5)
    cases.append(('palette-of-7', short.file(), 'same'))
    # The image data in many chunks, empty ones among them.
    many = Picture(64, 48, 8, 6, seed=9)
    cases.append(('data-in-many-chunks', many.file(data=split(many.stream, [1, 0, 13, 500, 0])), 'same'))
    cases.append(('data-in-stored-blocks', many.file(data=chunk(b'IDAT', deflate_stored(many.raw))), 'same'))
    return cases


def transparency_cases():
    palette = Picture(40, 30, 4, 3, seed=21)
    grey = Picture(40, 30, 8, 0, seed=22)
    grey_low = Picture(40, 30, 2, 0, seed=23)
    rgb = Picture(40, 30, 8, 2, seed=24)
    rgb16 = Picture(40, 30, 16, 2, seed=25)
    rgba = Picture(40, 30, 8, 6, seed=26)
    alphas = bytes([0, 1, 128, 254, 255, 7, 64])
    trns = lambda body: chunk(b'tRNS', body)
    key = lambda *values: trns(struct.pack(f'>{len(values)}H', *values))
    g = grey.samples[0][0][0]
    r, gr, b = rgb.samples[0][0]
    r16, g16, b16 = rgb16.samples[3][4]
    return [
        ('palette-alphas', palette.file(after_plte=trns(alphas)), 'same'),
        ('palette-alphas-all-16', palette.file(after_plte=trns(bytes(range(0, 256, 16)))), 'same'),
        ('palette-alphas-longer-than-palette', palette.file(after_plte=trns(bytes(17))), 'same'),
        ('palette-alphas-before-palette', palette.file(before_plte=trns(alphas)), 'same'),
        ('palette-alphas-after-data', palette.file(after_data=trns(alphas)), 'same'),
        ('palette-alphas-twice', palette.file(after_plte=trns(alphas) + trns(bytes(16))), 'same'),
        ('palette-alphas-bad-crc', palette.file(after_plte=chunk(b'tRNS', alphas, crc=1)), 'same'),
        ('grey-key', grey.file(after_plte=key(g)), 'same'),
        ('grey-key-high-byte', grey.file(after_plte=key(0x100 | g)), 'same'),
        ('grey2-key', grey_low.file(after_plte=key(grey_low.samples[0][0][0])), 'same'),
        ('grey2-key-out-of-range', grey_low.file(after_plte=key(7)), 'same'),
        ('grey-key-wrong-length', grey.file(after_plte=trns(b'\x00')), 'same'),
        ('rgb-key', rgb.file(after_plte=key(r, gr, b)), 'same'),
        ('rgb-key-high-byte', rgb.file(after_plte=key(0x100 | r, gr, b)), 'same'),
        ('rgb16-key', rgb16.file(after_plte=key(r16, g16, b16)), 'same'),
        ('rgb-key-wrong-length', rgb.file(after_plte=key(r, gr)), 'same'),
        ('rgba-with-key', rgba.file(after_plte=key(1, 2, 3)), 'same'),
    ]


def colour_cases():
    rgb = Picture(48, 32, 8, 2, seed=31)
    palette = Picture(48, 32, 8, 3, seed=32)
    cases = []
    for value in [0, 1, 15, 16, 45455, 75000, 75001, 100000, 220000, 625000000, 625000001, 0xFFFFFFFF]:
        cases.append((f'gamma-{value}', rgb.file(before_plte=gamma(value)), 'same'))
    linear = gamma(100000)
    srgb = chunk(b'sRGB', b'\x00')
    kinds = [Picture(48, 32, 16, 0, seed=33), Picture(48, 32, 8, 4, seed=34), Picture(48, 32, 16, 6, seed=35),
             Picture(48, 32, 2, 0, seed=36, palette_size=None)]
    for picture in kinds:
        cases.append((f'linear-type{picture.colour_type}-depth{picture.depth}',
                      picture.file(before_plte=linear), 'same'))
    cases += [
        ('linear-palette', palette.file(before_plte=linear), 'same'),
        ('linear-palette-alphas', palette.file(before_plte=linear, after_plte=chunk(b'tRNS', bytes(range(9)))),
         'same'),
        ('linear-after-palette', palette.file(after_plte=linear), 'same'),
        ('linear-after-data', rgb.file(after_data=linear), 'same'),
        ('linear-bad-crc', rgb.file(before_plte=chunk(b'gAMA', struct.pack('>I', 100000), crc=0)), 'same'),
        ('linear-wrong-length', rgb.file(before_plte=chunk(b'gAMA', struct.pack('>H', 1))), 'same'),
        ('gamma-then-linear', rgb.file(before_plte=gamma(45455) + linear), 'same'),
        ('linear-then-gamma', rgb.file(before_plte=linear + gamma(45455)), 'same'),
        ('linear-with-srgb', rgb.file(before_plte=srgb + linear), 'same'),
        ('srgb-after-linear', rgb.file(before_plte=linear + srgb), 'same'),
        ('srgb-alone', rgb.file(before_plte=srgb), 'same'),
        ('linear-with-srgb-bad-crc', rgb.file(before_plte=chunk(b'sRGB', b'\x00', crc=5) + linear), 'same'),
        ('linear-with-srgb-wrong-length', rgb.file(before_plte=chunk(b'sRGB', b'') + linear), 'same'),
        ('linear-with-srgb-after-data', rgb.file(before_plte=linear, after_data=srgb), 'same'),
        ('linear-srgb-primaries', rgb.file(before_plte=linear + chromaticities(*SRGB_PRIMARIES)), 'same'),
        ('linear-wide-primaries', rgb.file(before_plte=linear + chromaticities(*WIDE_PRIMARIES)), 'same'),
        ('linear-srgb-primaries-bad-crc',
         rgb.file(before_plte=linear + chunk(b'cHRM', chromaticities(*SRGB_PRIMARIES)[8:-4], crc=9)), 'same'),
        ('linear-srgb-primaries-after-palette',
         palette.file(before_plte=linear, after_plte=chromaticities(*SRGB_PRIMARIES)), 'same'),
        ('linear-profile', rgb.file(before_plte=linear + profile_chunk()), 'same'),
        ('profile-then-linear', rgb.file(before_plte=profile_chunk() + linear), 'same'),
        ('linear-grey-profile-on-rgb', rgb.file(before_plte=linear + profile_chunk(b'GRAY')), 'same'),
        ('profile-srgb-linear', rgb.file(before_plte=profile_chunk() + srgb + linear), 'same'),
        ('srgb-profile-linear', rgb.file(before_plte=srgb + profile_chunk() + linear), 'same'),
        ('gamma-0-then-linear', rgb.file(before_plte=gamma(0) + linear), 'same'),
        ('linear-then-gamma-0', rgb.file(before_plte=linear + gamma(0)), 'same'),
        ('linear-with-srgb-intent-7', rgb.file(before_plte=linear + chunk(b'sRGB', b'\x07')), 'same'),
        ('srgb-intent-7-then-linear', rgb.file(before_plte=chunk(b'sRGB', b'\x07') + linear), 'same'),
        ('zero-chromaticities-then-linear', rgb.file(before_plte=chunk(b'cHRM', bytes(32)) + linear), 'same'),
        ('linear-then-zero-chromaticities', rgb.file(before_plte=linear + chunk(b'cHRM', bytes(32))), 'same'),
        ('grey-profile-on-rgb-then-linear', rgb.file(before_plte=profile_chunk(b'GRAY') + linear), 'same'),
        ('short-profile-then-linear', rgb.file(before_plte=chunk(b'iCCP', b'p\x00\x00' + zlib.compress(b'x')) + linear),
         'same'),
        ('linear-profile-srgb', rgb.file(before_plte=linear + profile_chunk() + srgb), 'same'),
        # libpng reads a profile to its size and no further: its check value unread.
        ('profile-of-a-wrong-check-then-linear', rgb.file(before_plte=profile_chunk(check=7) + linear), 'same'),
        ('chromaticities-beyond-31-bits-then-linear',
         rgb.file(before_plte=chunk(b'cHRM', struct.pack('>8I', *[0xa8000000] * 8)) + linear), 'same'),
        ('wide-primaries-then-linear', rgb.file(before_plte=chromaticities(*WIDE_PRIMARIES) + linear), 'same'),
        ('linear-twice-then-srgb', rgb.file(before_plte=linear + linear + srgb), 'same'),
        ('wide-primaries-twice-then-linear', rgb.file(before_plte=chromaticities(*WIDE_PRIMARIES) * 2 + linear),
         'same'),
        ('two-profiles-then-srgb', rgb.file(before_plte=linear + profile_chunk() * 2 + srgb), 'same'),
        ('two-profiles-then-linear', rgb.file(before_plte=profile_chunk() * 2 + linear), 'same'),
        ('srgb-wrong-length-then-linear', rgb.file(before_plte=chunk(b'sRGB', b'') + linear), 'same'),
        ('linear-after-palette-in-grey', Picture(20, 20, 8, 0, seed=37).file(
            before_plte=chunk(b'PLTE', bytes(12)) + linear), 'same'),
    ]
    return cases


def damage_cases():
    picture = Picture(50, 40, 8, 2, seed=41)
    palette = Picture(50, 40, 4, 3, seed=42)
    whole = picture.file()
    stream, raw = picture.stream, picture.raw
    idat = lambda data: chunk(b'IDAT', data)
    out_of_range = Picture(30, 20, 8, 3, seed=43, palette_size=200)
    out_of_range.palette = out_of_range.palette[:3 * 150]  # indices up to 199 against 150 colours
    unknown_critical = chunk(b'ABCD', b'xyz')
    stored = deflate_stored(raw)
    # Its stored stream 8194 bytes long: its check value across libpng's first two reads.
    straddling = Picture(166, 49, 8, 0, seed=45)
    header_at = 8 + 25
    data_at = header_at + 12
    cases = [
        ('header-bad-crc', SIGNATURE + chunk(b'IHDR', picture.head()[8:-4], crc=0) + whole[header_at:], 'same'),
        ('palette-bad-crc', palette.file()[:data_at] + chunk(b'PLTE', palette.palette, crc=3) +
         palette.file()[data_at + 12 + len(palette.palette):], 'same'),
        ('suggested-palette-bad-crc', picture.file(after_plte=chunk(b'PLTE', bytes(30), crc=3)), 'same'),
        ('suggested-palette-empty', picture.file(after_plte=chunk(b'PLTE', b'')), 'same'),
        ('suggested-palette-not-in-threes', picture.file(after_plte=chunk(b'PLTE', bytes(31))), 'same'),
        ('data-bad-crc', picture.file(data=chunk(b'IDAT', stream, crc=7)), 'same'),
        ('last-data-chunk-bad-crc', picture.file(data=idat(stream[:100]) + chunk(b'IDAT', stream[100:], crc=7)),
         'same'),
        ('end-bad-crc', picture.file(tail=chunk(b'IEND', b'', crc=1)), 'same'),
        ('text-bad-crc', picture.file(after_plte=chunk(b'tEXt', b'Comment\x00hello', crc=2)), 'same'),
        ('no-adler', picture.file(data=idat(stream[:-4])), 'same'),
        ('half-an-adler', picture.file(data=idat(stream[:-2])), 'same'),
        ('bad-adler', picture.file(data=idat(stream[:-4] + bytes(4))), 'same'),
        ('stored-bad-adler', picture.file(data=idat(stored[:-4] + b'\x01\x02\x03\x04')), 'same'),
        # libpng reads image data 8192 bytes at a time and looks at what follows
        # the image's last byte only in the read that held it: a check value it
        # reaches later, wrong, only warns.
        ('bad-adler-in-the-next-chunk', picture.file(data=idat(stream[:-2]) + idat(b'\x00\x00')), 'same'),
        ('bad-adler-in-the-next-read', straddling.file(data=idat(deflate_stored(straddling.raw)[:-4] + bytes(4))),
         'same'),
        ('bad-adler-in-the-same-read', straddling.file(data=idat(deflate_stored(straddling.raw[:-100])[:-4] +
                                                                 bytes(4))), 'same'),
        ('stream-cut-mid-row', picture.file(data=idat(stored[:len(stored) // 2])), 'same'),
        ('stream-cut-in-block', picture.file(data=idat(stream[:len(stream) // 2])), 'same'),
        ('stream-ends-early', picture.file(data=idat(zlib.compress(raw[:-50]))), 'same'),
        ('junk-after-stream', picture.file(data=idat(stream + b'junk junk')), 'same'),
        ('junk-chunk-after-stream', picture.file(data=idat(stream) + idat(b'more')), 'same'),
        ('empty-chunk-after-stream', picture.file(data=idat(stream) + idat(b'')), 'same'),
        ('data-after-a-text-after-the-stream', picture.file(data=idat(stream) + chunk(b'tEXt', b'a\x00b') +
                                                             idat(b'more')), 'same'),
        ('more-data-than-the-image', picture.file(data=idat(zlib.compress(raw + bytes(100)))), 'bound'),
        ('bad-zlib-check', picture.file(data=idat(bytes([0x78, 0x9d]) + stream[2:])), 'same'),
        ('zlib-method-7', picture.file(data=idat(bytes([0x77, 0x85]) + stream[2:])), 'same'),
        ('zlib-window-too-large', picture.file(data=idat(bytes([0x88, 0x98]) + stream[2:])), 'same'),
        ('zlib-window-too-small', picture.file(data=idat(bytes([0x08, 0x1d]) + stream[2:])), 'same'),
        ('zlib-dictionary', picture.file(data=idat(bytes([0x78, 0xbb, 0, 0, 0, 1]) + stream[2:])), 'same'),
        ('deflate-block-type-3', picture.file(data=idat(b'\x78\x01\x07' + bytes(20))), 'same'),
        ('stored-length-mismatch', picture.file(data=idat(b'\x78\x01\x01\x05\x00\x00\x00' + bytes(10))), 'same'),
        ('unknown-row-filter', picture.file(data=idat(zlib.compress(b'\x05' + raw[1:]))), 'same'),
        ('palette-not-in-threes', palette.file()[:data_at] + chunk(b'PLTE', palette.palette[:-1]) +
         palette.file()[data_at + 12 + len(palette.palette):], 'same'),
        ('palette-empty', palette.file()[:data_at] + chunk(b'PLTE', b'') +
         palette.file()[data_at + 12 + len(palette.palette):], 'same'),
        ('palette-over-256', palette.file()[:data_at] + chunk(b'PLTE', bytes(3 * 257)) +
         palette.file()[data_at + 12 + len(palette.palette):], 'same'),
        ('palette-longer-than-depth', palette.file()[:data_at] + chunk(b'PLTE', palette.palette + bytes(30)) +
         palette.file()[data_at + 12 + len(palette.palette):], 'same'),
        ('palette-index-out-of-range', out_of_range.file(), 'same'),
        ('palette-missing', palette.file()[:data_at] + palette.file()[data_at + 12 + len(palette.palette):], 'same'),
        ('palette-twice', palette.file(after_plte=chunk(b'PLTE', palette.palette)), 'same'),
        ('palette-after-data', SIGNATURE + palette.head() + idat(palette.stream) + palette.plte() + end(), 'same'),
        ('palette-in-grey', Picture(20, 20, 8, 0, seed=44).file(after_plte=chunk(b'PLTE', bytes(12))), 'same'),
        ('palette-after-data-in-rgb', picture.file(after_data=chunk(b'PLTE', bytes(12))), 'same'),
        ('two-palettes-after-data-in-rgb', picture.file(after_data=chunk(b'PLTE', bytes(12)) * 2), 'same'),
        ('palettes-before-and-after-data-in-rgb',
         picture.file(after_plte=chunk(b'PLTE', bytes(12)), after_data=chunk(b'PLTE', bytes(12))), 'same'),
        ('header-again-after-data', picture.file(after_data=picture.head()), 'same'),
        ('header-twice', picture.file(before_plte=picture.head()), 'same'),
        ('header-not-first', SIGNATURE + chunk(b'tEXt', b'a\x00b') + whole[8:], 'same'),
        ('no-header', SIGNATURE + whole[header_at:], 'same'),
        ('header-too-short', SIGNATURE + chunk(b'IHDR', picture.head()[8:20]) + whole[header_at:], 'same'),
        ('unknown-critical-before-data', picture.file(after_plte=unknown_critical), 'same'),
        ('unknown-critical-after-data', picture.file(after_data=unknown_critical), 'same'),
        ('unknown-ancillary', picture.file(after_plte=chunk(b'abCd', b'xyz'), after_data=chunk(b'zzZz', b'')),
         'same'),
        ('bad-chunk-name', picture.file(after_plte=chunk(b'ab1d', b'xyz')), 'same'),
        ('text-between-data', picture.file(data=idat(stream[:50]) + chunk(b'tEXt', b'a\x00b') + idat(stream[50:])),
         'same'),
        ('no-end', whole[:-12], 'same'),
        ('end-cut', whole[:-5], 'same'),
        ('end-not-empty', picture.file(tail=chunk(b'IEND', b'xx')), 'same'),
        ('bytes-after-end', whole + b'trailing bytes', 'same'),
        ('chunks-after-end', whole + chunk(b'ABCD', b'') + idat(b'zz'), 'same'),
        ('no-data', SIGNATURE + picture.head() + end(), 'same'),
        ('empty-data', picture.file(data=idat(b'')), 'same'),
        ('cut-in-header', whole[:20], 'same'),
        ('cut-after-header', whole[:header_at], 'same'),
        ('cut-in-data', whole[:data_at + 8 + len(stream) // 2], 'same'),
        ('cut-in-data-check', whole[:data_at + 8 + len(stream) + 2], 'same'),
        ('chunk-length-over-2-31', picture.file(after_plte=struct.pack('>I', 0x80000000) + b'tEXt' + bytes(8)),
         'same'),
        ('width-0', SIGNATURE + header(0, 40, 8, 2) + whole[header_at:], 'same'),
        ('depth-3', SIGNATURE + header(50, 40, 3, 0) + whole[header_at:], 'same'),
        ('rgb-depth-4', SIGNATURE + header(50, 40, 4, 2) + whole[header_at:], 'same'),
        ('colour-type-5', SIGNATURE + header(50, 40, 8, 5) + whole[header_at:], 'same'),
        ('compression-1', SIGNATURE + header(50, 40, 8, 2, compression=1) + whole[header_at:], 'same'),
        ('filter-method-1', SIGNATURE + header(50, 40, 8, 2, filtering=1) + whole[header_at:], 'same'),
        ('interlace-2', SIGNATURE + header(50, 40, 8, 2, interlaced=2) + whole[header_at:], 'same'),
        ('no-data-padded', SIGNATURE + picture.head() + chunk(b'tEXt', b'a\x00' + bytes(40)) + end(), 'same'),
    ]
    return cases


def bomb(size):
    """A 64 x 64 image whose image data unpacks to a thousand times `size` bytes."""
    small = Picture(64, 64, 8, 2, seed=51)
    return small.file(data=chunk(b'IDAT', zeros_stream(size - 100)))


def empty_chunks(size):
    """A small image after as many empty IDAT chunks as make the file `size` bytes."""
    small = Picture(64, 64, 8, 2, seed=52)
    whole = small.file()
    empty = chunk(b'IDAT', b'')
    return small.file(data=empty * ((size - len(whole)) // len(empty)) + chunk(b'IDAT', small.stream))


def all_cases():
    return valid_kinds() + transparency_cases() + colour_cases() + damage_cases()
