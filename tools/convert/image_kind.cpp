#include "tools/convert/image_kind.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string_view>

namespace convert {

namespace {

bool startsWith(const uint8_t* bytes, size_t size, const char* text, size_t length) {
  return size >= length && std::memcmp(bytes, text, length) == 0;
}
template <size_t N>
bool startsWith(const uint8_t* bytes, size_t size, const char (&text)[N]) {
  return startsWith(bytes, size, text, N - 1);
}

bool isBlank(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// A TGA file has no signature: its 18-byte header must make sense instead.
bool looksLikeTga(const uint8_t* b, size_t size) {
  if (size < 18) return false;
  const uint8_t mapType = b[1], type = b[2], depth = b[16];
  const bool mapped = type == 1 || type == 9;
  const bool typeKnown = mapped || type == 2 || type == 3 || type == 10 || type == 11;
  if (!typeKnown || mapType > 1 || mapped != (mapType == 1)) return false;
  const int width = b[12] | b[13] << 8, height = b[14] | b[15] << 8;
  const bool depthKnown = depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
  const int mapDepth = b[7];
  return width > 0 && height > 0 && depthKnown && (b[17] & 0xC0) == 0 &&
         (!mapped || mapDepth == 15 || mapDepth == 16 || mapDepth == 24 || mapDepth == 32);
}

// Text that starts, after blanks and a byte-order mark, with `word`, in any case.
bool textStartsWith(const uint8_t* b, size_t size, const char* word) {
  size_t at = startsWith(b, size, "\xEF\xBB\xBF") ? 3 : 0;
  while (at < size && isBlank(b[at])) ++at;
  for (size_t i = 0; word[i]; ++i, ++at) {
    if (at >= size) return false;
    uint8_t c = b[at];
    if (c >= 'A' && c <= 'Z') c = static_cast<uint8_t>(c - 'A' + 'a');
    if (c != static_cast<uint8_t>(word[i])) return false;
  }
  return true;
}

uint32_t bigEndian(const uint8_t* b, int count) {
  uint32_t value = 0;
  for (int i = 0; i < count; ++i) value = value << 8 | b[i];
  return value;
}
uint32_t littleEndian(const uint8_t* b, int count) {
  uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = value << 8 | b[i];
  return value;
}

// The sides in a JPEG's first start-of-frame segment.
void jpegSides(const uint8_t* b, size_t size, ImageKind& kind) {
  size_t at = 2;
  while (at + 9 <= size) {
    if (b[at] != 0xFF) return;
    const uint8_t marker = b[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    const bool startOfFrame =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (startOfFrame) {
      kind.height = bigEndian(b + at + 5, 2);
      kind.width = bigEndian(b + at + 7, 2);
      return;
    }
    if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
      at += 2;
      continue;
    }
    at += 2 + bigEndian(b + at + 2, 2);
  }
}

// The blanks between a PNM's numbers, as its decoder skips them.
bool isPnmBlank(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A PAM's header: "P7", then one field a line ("WIDTH 640"), comments, and
// "ENDHDR". Taken only in the plain form every writer uses: a field known here,
// in capitals, one blank or more and its value; WIDTH and HEIGHT a number each,
// once each. Anything else is a damaged header, not a guess.
void pamSides(const uint8_t* b, size_t size, ImageKind& kind) {
  kind.damaged = true;
  const std::string_view header(reinterpret_cast<const char*>(b), std::min<size_t>(size, 4096));
  if (header.substr(0, 3) != "P7\n") return;
  int64_t width = -1, height = -1;
  for (size_t at = 3; at < header.size();) {
    const size_t end = header.find('\n', at);
    if (end == std::string_view::npos) return;
    std::string_view line = header.substr(at, end - at);
    at = end + 1;
    if (line[0] == '#') continue;
    if (line == "ENDHDR") {
      if (width <= 0 || height <= 0) return;
      kind.width = width;
      kind.height = height;
      kind.damaged = false;
      return;
    }
    size_t blank = 0;
    while (blank < line.size() &&
           ((line[blank] >= 'A' && line[blank] <= 'Z') || line[blank] == '_'))
      ++blank;
    const std::string_view field = line.substr(0, blank);
    size_t value = blank;
    while (value < line.size() && (line[value] == ' ' || line[value] == '\t')) ++value;
    if (value == blank || value == line.size()) return;
    std::string_view text = line.substr(value);
    while (text.back() == ' ' || text.back() == '\t') text.remove_suffix(1);
    // A value is one word, as the decoder reads one.
    for (char c : text)
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return;
    if (field == "TUPLTYPE") continue;
    if (field != "WIDTH" && field != "HEIGHT" && field != "DEPTH" && field != "MAXVAL") return;
    if (text.size() > 9 || text.find_first_not_of("0123456789") != std::string_view::npos) return;
    int64_t number = 0;
    for (char digit : text) number = number * 10 + (digit - '0');
    int64_t* side = field == "WIDTH" ? &width : field == "HEIGHT" ? &height : nullptr;
    if (side == nullptr) continue;
    if (*side >= 0) return;  // stated twice
    *side = number;
  }
}

// A PNM's width and height: the first two numbers after the magic, between
// blanks and comments.
void pnmSides(const uint8_t* b, size_t size, ImageKind& kind) {
  if (b[1] == '7') {
    pamSides(b, size, kind);
    return;
  }
  int64_t number[2] = {0, 0};
  size_t at = 2;
  for (int64_t& n : number) {
    for (;;) {
      while (at < size && isPnmBlank(b[at])) ++at;
      if (at < size && b[at] == '#') {
        while (at < size && b[at] != '\n' && b[at] != '\r') ++at;
        continue;
      }
      break;
    }
    if (at >= size || b[at] < '0' || b[at] > '9') {
      kind.damaged = true;
      return;
    }
    while (at < size && b[at] >= '0' && b[at] <= '9' && n < (int64_t{1} << 40))
      n = n * 10 + (b[at++] - '0');
    // The decoder takes the byte after a number as its end, whatever it is: only
    // a blank ends it the same way for both.
    if (at >= size || !isPnmBlank(b[at])) {
      kind.damaged = true;
      return;
    }
  }
  if (number[0] == 0 || number[1] == 0) kind.damaged = true;
  kind.width = number[0];
  kind.height = number[1];
}

// A GIF's first frame: the blocks after the screen and its colour table, up to
// the first image descriptor, whose sides are the image decoded (the screen's
// are not). Anything between them but the extensions GIF defines is damage.
void gifSides(const uint8_t* b, size_t size, ImageKind& kind) {
  kind.damaged = true;
  if (size < 13) return;
  size_t at = 13;
  if (b[10] & 0x80) at += size_t{3} << ((b[10] & 7) + 1);
  while (at < size) {
    const uint8_t block = b[at++];
    if (block == ';') return;  // the end, and no frame before it
    if (block == '!') {
      // An extension of a kind GIF defines (text, graphics control, comment,
      // application), then its sub-blocks up to an empty one. A kind of its own
      // the decoder may read otherwise: damaged.
      const uint8_t label = at < size ? b[at] : 0;
      if (label != 0x01 && label != 0xF9 && label != 0xFE && label != 0xFF) return;
      ++at;
      while (at < size && b[at] != 0) at += size_t{1} + b[at];
      ++at;
      continue;
    }
    if (block != ',') return;  // no block at all: damaged
    if (at + 9 > size) return;
    kind.width = littleEndian(b + at + 4, 2);
    kind.height = littleEndian(b + at + 6, 2);
    kind.damaged = kind.width == 0 || kind.height == 0;
    return;
  }
}

void webpSides(const uint8_t* b, size_t size, ImageKind& kind) {
  if (size >= 30 && std::memcmp(b + 12, "VP8X", 4) == 0) {
    kind.width = littleEndian(b + 24, 3) + 1;
    kind.height = littleEndian(b + 27, 3) + 1;
  } else if (size >= 25 && std::memcmp(b + 12, "VP8L", 4) == 0) {
    uint32_t bits = littleEndian(b + 21, 4);
    kind.width = (bits & 0x3FFF) + 1;
    kind.height = (bits >> 14 & 0x3FFF) + 1;
  } else if (size >= 30 && std::memcmp(b + 12, "VP8 ", 4) == 0) {
    kind.width = littleEndian(b + 26, 2) & 0x3FFF;
    kind.height = littleEndian(b + 28, 2) & 0x3FFF;
  }
}

ImageKind withSides(ImageKind kind, const uint8_t* b, size_t size) {
  const std::string_view coder = kind.coder;
  if (coder == "PNG") {
    // The header chunk must come first, 13 bytes long.
    if (size < 24 || bigEndian(b + 8, 4) != 13 || std::memcmp(b + 12, "IHDR", 4) != 0) {
      kind.damaged = true;
    } else {
      kind.width = bigEndian(b + 16, 4);
      kind.height = bigEndian(b + 20, 4);
      kind.damaged = kind.width == 0 || kind.height == 0;
    }
  } else if (coder == "GIF") {
    gifSides(b, size, kind);
  } else if (coder == "BMP") {
    if (littleEndian(b + 14, 4) == 12) {  // the old OS/2 header: signed 16-bit sides
      kind.width = std::abs(static_cast<int64_t>(static_cast<int16_t>(littleEndian(b + 18, 2))));
      kind.height = std::abs(static_cast<int64_t>(static_cast<int16_t>(littleEndian(b + 20, 2))));
    } else {
      kind.width = std::abs(static_cast<int64_t>(static_cast<int32_t>(littleEndian(b + 18, 4))));
      kind.height = std::abs(static_cast<int64_t>(static_cast<int32_t>(littleEndian(b + 22, 4))));
    }
  } else if (coder == "TGA") {
    kind.width = littleEndian(b + 12, 2);
    kind.height = littleEndian(b + 14, 2);
  } else if (coder == "JPEG") {
    jpegSides(b, size, kind);
  } else if (coder == "PNM") {
    pnmSides(b, size, kind);
  } else if (coder == "WEBP") {
    webpSides(b, size, kind);
  }
  return kind;
}

// An ISO base media file's first box, ftyp: the brands it says it is, its major
// brand and then the compatible ones, four letters each.
bool hasBrand(const uint8_t* b, size_t size, std::initializer_list<const char*> brands) {
  if (size < 16 || std::memcmp(b + 4, "ftyp", 4) != 0) return false;
  const size_t end = std::min<size_t>(size, bigEndian(b, 4));
  for (size_t at = 8; at + 4 <= end; at += at == 8 ? 8 : 4)
    for (const char* brand : brands)
      if (std::memcmp(b + at, brand, 4) == 0) return true;
  return false;
}

ImageKind kindOf(const uint8_t* b, size_t size) {
  // Decoded: raster formats whose decoders read nothing but the file's bytes.
  if (startsWith(b, size, "\x89PNG\r\n\x1A\n")) return {"PNG", "PNG"};
  if (startsWith(b, size, "\xFF\xD8\xFF")) return {"JPEG", "JPEG"};
  if (startsWith(b, size, "GIF87a") || startsWith(b, size, "GIF89a")) return {"GIF", "GIF"};
  if (startsWith(b, size, "BM") && size >= 26) return {"BMP", "BMP"};
  if (startsWith(b, size, "II*\0") || startsWith(b, size, "MM\0*") ||
      startsWith(b, size, "II+\0") || startsWith(b, size, "MM\0+"))
    return {"TIFF", "TIFF"};
  if (size >= 12 && startsWith(b, size, "RIFF") && std::memcmp(b + 8, "WEBP", 4) == 0)
    return {"WEBP", "WebP"};
  if (size >= 3 && b[0] == 'P' && b[1] >= '1' && b[1] <= '7' && isBlank(b[2]))
    return {"PNM", "PNM"};
  // A phone's photo: HEIF holding AV1 (AVIF) or HEVC (HEIC), decoded through
  // libheif. An AVIF file names HEIF's own brand too, so its brands come first.
  if (hasBrand(b, size, {"avif", "avis"})) return {"AVIF", "AVIF"};
  if (hasBrand(b, size,
               {"heic", "heix", "hevc", "hevx", "heim", "heis", "hevm", "hevs", "mif1", "msf1"}))
    return {"HEIC", "HEIC"};

  // Refused: documents, vector drawings and scripts, which the image library
  // hands to other programs or which can name other files.
  if (startsWith(b, size, "%PDF")) return {nullptr, "PDF"};
  if (startsWith(b, size, "%!") || startsWith(b, size, "\xC5\xD0\xD3\xC6"))
    return {nullptr, "PostScript"};
  if (textStartsWith(b, size, "<svg") || textStartsWith(b, size, "<?xml"))
    return {nullptr, "SVG or other XML"};
  if (textStartsWith(b, size, "<!doctype") || textStartsWith(b, size, "<html"))
    return {nullptr, "HTML"};
  if (textStartsWith(b, size, "push graphic-context") || textStartsWith(b, size, "viewbox"))
    return {nullptr, "MVG"};
  if (textStartsWith(b, size, "digraph") || textStartsWith(b, size, "strict graph") ||
      textStartsWith(b, size, "strict digraph") || textStartsWith(b, size, "graph {") ||
      textStartsWith(b, size, "graph{"))
    return {nullptr, "DOT"};
  if (startsWith(b, size,
                 "\x1B"
                 "E") ||
      startsWith(b, size, "\x1B%-12345X"))
    return {nullptr, "PCL"};

  if (looksLikeTga(b, size)) return {"TGA", "TGA"};
  return {};
}

}  // namespace

ImageKind imageKindOf(const uint8_t* bytes, size_t size) {
  ImageKind kind = kindOf(bytes, size);
  return kind.coder ? withSides(kind, bytes, size) : kind;
}

}  // namespace convert
