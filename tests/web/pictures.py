"""What the page's test reads off pictures and writes for it: the recorder's PNG
frames, the monitor's canvas back to the adapter's 400 scan lines, the text
screen's characters by the project's 8 x 16 font, and PNGs of every kind."""

import re
import struct
import zlib

SCAN_LINES = 400
MONITOR_WIDTH = 640
MONITOR_HEIGHT = 480


def read_png(path):
    """(width, height, rows of RGB bytes) of an 8-bit RGB or RGBA PNG without interlace."""
    with open(path, 'rb') as file:
        data = file.read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise ValueError(f'{path}: not a PNG')
    at, idat, header = 8, b'', None
    while at < len(data):
        length, kind = struct.unpack('>I4s', data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b'IHDR':
            header = struct.unpack('>IIBBBBB', body)
        elif kind == b'IDAT':
            idat += body
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError(f'{path}: only 8-bit RGB or RGBA PNGs without interlace')
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = line[x - channels] if x >= channels else 0
            up = previous[x]
            corner = previous[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + left) & 0xFF
            elif kind == 2:
                line[x] = (line[x] + up) & 0xFF
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[x] = (line[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        rows.append(bytes(line) if channels == 3 else
                    bytes(b for i in range(width) for b in line[i * 4:i * 4 + 3]))
        previous = line
    return width, height, rows


class Canvas:
    """The monitor's canvas as the page drew it: RGBA bytes, 640 x 480 or larger,
    each pixel the nearest of the 640 x 480 picture's: picture column c shows
    first at canvas column ceil(c * width / 640), and so for rows."""

    def __init__(self, width, height, rgba):
        self.width, self.height, self.rgba = width, height, rgba
        if width < MONITOR_WIDTH or height < MONITOR_HEIGHT:
            raise ValueError(f'the canvas is {width} x {height}, smaller than 640 x 480')
        self.columns = [-(-x * width // MONITOR_WIDTH) for x in range(MONITOR_WIDTH)]
        self.rows = [-(-y * height // MONITOR_HEIGHT) for y in range(MONITOR_HEIGHT)]

    def pixel(self, x, y):
        """The monitor's pixel (x, y) of 640 x 480 as RGB."""
        at = (self.rows[y] * self.width + self.columns[x]) * 4
        return self.rgba[at:at + 3]

    @staticmethod
    def row_of_scan_line(line):
        # The monitor shows scan line y * 400 // 480 on pixel row y: its first row.
        return (line * MONITOR_HEIGHT + SCAN_LINES - 1) // SCAN_LINES

    def graphics_rows(self):
        """The 400 scan lines of mode 13h's 320 columns as RGB rows, as the recorder writes them."""
        rows = []
        for line in range(SCAN_LINES):
            y = self.row_of_scan_line(line)
            rows.append(b''.join(self.pixel(x * 2, y) for x in range(320)))
        return rows

    def text_rows(self, font):
        """The 25 rows of 80 characters the text screen shows, read by the font."""
        rows = []
        for row in range(25):
            text = ''
            for column in range(80):
                cell = []
                for glyph_line in range(16):
                    y = self.row_of_scan_line(row * 16 + glyph_line)
                    bits = 0
                    for bit in range(8):
                        if self.pixel(column * 8 + bit, y)[0] > 0x55:
                            bits |= 0x80 >> bit
                    cell.append(bits)
                text += font.character(cell)
            rows.append(text.rstrip())
        return rows


class Font:
    """The text screen's font, from the header the build makes."""

    def __init__(self, header_path):
        with open(header_path) as file:
            text = file.read()
        self.glyphs = [[int(v, 16) for v in row.split(',') if v.strip()]
                       for row in re.findall(r'\{(0x[0-9A-Fa-f, x]+)\}', text)]
        if len(self.glyphs) != 256:
            raise ValueError(f'{header_path}: {len(self.glyphs)} glyphs, not 256')

    def glyph(self, character):
        """The 16 scan lines of a character of code page 437's printable ASCII."""
        return self.glyphs[ord(character)]

    def character(self, cell):
        # Scan lines 13 and 14 both lit: the blinking cursor, left out of the match.
        lines = range(16) if cell[13] != 0xFF or cell[14] != 0xFF else [*range(13), 15]
        best = min(range(32, 127), key=lambda code: sum(
            bin(self.glyphs[code][i] ^ cell[i]).count('1') for i in lines))
        return chr(best)


def write_png(path, width, height, colour_type, depth, samples, palette=None, transparency=None,
              interlaced=False):
    """A PNG of `samples` (a list per row of the pixels' sample values, at
    `depth` bits), Adam7-interlaced if asked."""
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour_type]

    def packed(row):
        values = [v for pixel in row for v in pixel]
        if depth == 16:
            return b''.join(struct.pack('>H', v) for v in values)
        if depth == 8:
            return bytes(values)
        bits = ''.join(format(v, f'0{depth}b') for v in values)
        bits += '0' * (-len(bits) % 8)
        return bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))

    passes = ([(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2),
               (0, 1, 1, 2)] if interlaced else [(0, 0, 1, 1)])
    raw = b''
    for x0, y0, dx, dy in passes:
        for y in range(y0, height, dy):
            row = [samples[y][x] for x in range(x0, width, dx)]
            if row:
                raw += b'\x00' + packed(row)
    assert all(len(pixel) == channels for row in samples for pixel in row)

    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))
    data = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, depth, colour_type,
                                                              0, 0, 1 if interlaced else 0))
    if palette is not None:
        data += chunk(b'PLTE', bytes(palette))
    if transparency is not None:
        data += chunk(b'tRNS', bytes(transparency))
    data += chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
    with open(path, 'wb') as file:
        file.write(data)
