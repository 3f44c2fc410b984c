/*
 * Reads a whole GIF into memory, walks its blocks in file order and stops at the first fault,
 * which it returns as text beside whatever was decoded so far. Each image's sub-blocks are joined,
 * decoded from LZW to table entries, and drawn on one canvas that carries over from image to
 * image. A graphic control block sets delay, disposal and transparency for the next image only.
 * The canvas is copied out as a frame before disposal changes it. All reads go through one cursor,
 * whose callers must check the bytes left first.
 */
#include "tests/tools/strict_gif.h"

#include <array>
#include <cstring>
#include <fstream>
#include <iterator>

namespace test {
namespace {

// A cursor that only moves forward. byte, word and take check nothing, so each needs a left() that
// covers it; this keeps at_ within the size, without which the subtraction in left() would wrap.
class Bytes {
 public:
  explicit Bytes(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  bool left(size_t count) const { return bytes_.size() - at_ >= count; }
  bool atEnd() const { return at_ == bytes_.size(); }
  uint8_t byte() { return bytes_[at_++]; }
  int word() {
    // Low byte first: 0x40 0x01 gives 0x0140, or 320. It is read in its own statement because the
    // operands of | have no fixed order.
    const int low = byte();
    return low | byte() << 8;
  }
  const uint8_t* take(size_t count) {
    at_ += count;
    return &bytes_[at_ - count];
  }

 private:
  std::vector<uint8_t> bytes_;
  size_t at_ = 0;
};

// A colour table of 2^(bits + 1) entries.
bool readTable(Bytes& in, int bits, std::vector<uint32_t>& table) {
  // bits is a three-bit field, so 0 gives 2 entries and 7 gives 256, at three bytes each.
  const size_t entries = size_t{2} << bits;
  if (!in.left(entries * 3)) return false;
  table.clear();
  for (size_t e = 0; e < entries; ++e) {
    const uint8_t* rgb = in.take(3);
    table.push_back(uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2]);
  }
  return true;
}

// Data sub-blocks up to the empty one, joined; false when they run off the file.
bool readSubBlocks(Bytes& in, std::vector<std::vector<uint8_t>>& blocks) {
  // Blocks are kept apart because extensions are judged by the number and size of their blocks;
  // image data is joined by the caller.
  for (;;) {
    if (!in.left(1)) return false;
    const uint8_t length = in.byte();
    if (length == 0) return true;
    if (!in.left(length)) return false;
    const uint8_t* data = in.take(length);
    blocks.emplace_back(data, data + length);
  }
}

// Decodes an image's LZW codes into `pixels` entries; the fault, or "".
std::string decodeLzw(const std::vector<uint8_t>& data, int codeSize, size_t pixelCount,
                      std::vector<uint8_t>& pixels) {
  if (codeSize < 2 || codeSize > 8) return "LZW code size " + std::to_string(codeSize);
  // With code size 2, clear is 4, end is 5, the first free entry is 6 and codes start 3 bits wide.
  const uint32_t clear = 1u << codeSize, end = clear + 1;
  // An entry's string is the string of its prefix plus one suffix pixel; first holds its opening
  // pixel, to save a walk. Codes have at most 12 bits, hence 4096.
  std::array<uint16_t, 4096> prefix{};
  std::array<uint8_t, 4096> suffix{}, first{};
  for (uint32_t c = 0; c < clear; ++c) suffix[c] = first[c] = static_cast<uint8_t>(c);
  // 0xFFFF means no code since the last clear; real codes stop at 4095.
  uint32_t next = clear + 2, previous = 0xFFFF;
  int width = codeSize + 1;
  size_t bit = 0;
  std::vector<uint8_t> string;
  for (;;) {
    if (bit + static_cast<size_t>(width) > data.size() * 8) return "no end code";
    uint32_t code = 0;
    for (int i = 0; i < width; ++i, ++bit)
      code |= static_cast<uint32_t>(data[bit / 8] >> (bit % 8) & 1) << i;
    if (code == clear) {
      width = codeSize + 1;
      next = clear + 2;
      previous = 0xFFFF;
      continue;
    }
    if (code == end) break;
    // A code equal to next names the entry this very step will add, so it needs a previous code
    // and room in the table.
    if (code > next || (code == next && (previous == 0xFFFF || next == 4096)))
      return "code " + std::to_string(code) + " not in the table";
    // The string of `code`, or of the string before followed by its first pixel.
    const uint32_t known = code == next ? previous : code;
    string.clear();
    // Walks from the last pixel back to the first, so string is reversed: its front is the last
    // pixel and its back the first.
    for (uint32_t c = known; c > end || c < clear; c = prefix[c]) {
      string.push_back(suffix[c]);
      if (c < clear) break;
    }
    if (code == next) string.insert(string.begin(), first[previous]);
    if (pixels.size() + string.size() > pixelCount) return "pixels past the image";
    pixels.insert(pixels.end(), string.rbegin(), string.rend());
    // The first code after a clear adds no entry. A full table stays as it is, at 12 bits, until
    // the next clear.
    if (previous != 0xFFFF && next < 4096) {
      prefix[next] = static_cast<uint16_t>(previous);
      suffix[next] = string.back();
      first[next] = first[previous];
      ++next;
      // Widens as soon as the next free entry needs another bit: at code size 2, adding entry 7
      // makes next 8 and the width 4.
      if (next == (1u << width) && width < 12) ++width;
    }
    previous = code;
  }
  if (pixels.size() != pixelCount) return "pixels short of the image";
  // Bits used are rounded up to bytes, so 20 bits must come from exactly 3 bytes.
  if ((bit + 7) / 8 != data.size()) return "data after the end code";
  return "";
}

}  // namespace

StrictGif readStrictGif(const std::string& path) {
  StrictGif gif;
  std::ifstream file(path, std::ios::binary);
  Bytes in(std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {}));
  auto fail = [&](const std::string& fault) {
    gif.fault = fault;
    return gif;
  };
  // Six signature bytes and seven of screen descriptor, which covers every read up to the colour
  // table. A file that did not open has no bytes and ends here too.
  if (!in.left(13)) return fail("no header");
  const uint8_t* signature = in.take(6);
  if (std::memcmp(signature, "GIF89a", 6) != 0 && std::memcmp(signature, "GIF87a", 6) != 0)
    return fail("no GIF signature");
  gif.width = in.word();
  gif.height = in.word();
  const uint8_t screen = in.byte();
  in.take(2);  // background colour, pixel aspect
  std::vector<uint32_t> global;
  if ((screen & 0x80) != 0 && !readTable(in, screen & 7, global)) return fail("global table cut");
  gif.globalEntries = static_cast<int>(global.size());
  std::vector<uint32_t> canvas(static_cast<size_t>(gif.width) * gif.height, StrictGif::kNothing);
  int delay = -1, disposal = 0, transparent = -1;
  for (;;) {
    if (!in.left(1)) return fail("no trailer");
    const uint8_t introducer = in.byte();
    if (introducer == 0x3B) break;
    if (introducer == 0x21) {
      if (!in.left(1)) return fail("extension cut");
      const uint8_t label = in.byte();
      std::vector<std::vector<uint8_t>> blocks;
      if (!readSubBlocks(in, blocks)) return fail("extension cut");
      if (label == 0xF9) {
        if (blocks.size() != 1 || blocks[0].size() != 4) return fail("graphic control's size");
        disposal = blocks[0][0] >> 2 & 7;
        delay = blocks[0][1] | blocks[0][2] << 8;
        transparent = (blocks[0][0] & 1) != 0 ? blocks[0][3] : -1;
      } else if (label == 0xFF && !blocks.empty() && blocks[0].size() == 11 &&
                 std::memcmp(blocks[0].data(), "NETSCAPE2.0", 11) == 0) {
        // The block 1, 0, 0 is a loop count of zero, meaning endless; another count leaves this
        // false.
        gif.loopsForever = blocks.size() == 2 && blocks[1] == std::vector<uint8_t>{1, 0, 0};
      }
      continue;
    }
    if (introducer != 0x2C) return fail("block " + std::to_string(introducer));
    if (!in.left(9)) return fail("image descriptor cut");
    const int left = in.word(), top = in.word(), width = in.word(), height = in.word();
    const uint8_t image = in.byte();
    if (width == 0 || height == 0 || left + width > gif.width || top + height > gif.height)
      return fail("image outside the screen");
    if ((image & 0x40) != 0) return fail("interlaced");
    std::vector<uint32_t> local;
    if ((image & 0x80) != 0 && !readTable(in, image & 7, local)) return fail("local table cut");
    gif.localEntries.push_back(static_cast<int>(local.size()));
    // With neither table present this is empty, and the first pixel is refused below.
    const std::vector<uint32_t>& table = local.empty() ? global : local;
    if (!in.left(1)) return fail("image cut");
    const int codeSize = in.byte();
    std::vector<std::vector<uint8_t>> blocks;
    if (!readSubBlocks(in, blocks)) return fail("image data cut");
    std::vector<uint8_t> data, pixels;
    for (const std::vector<uint8_t>& block : blocks)
      data.insert(data.end(), block.begin(), block.end());
    const std::string fault =
        decodeLzw(data, codeSize, static_cast<size_t>(width) * static_cast<size_t>(height), pixels);
    if (!fault.empty()) return fail("image " + std::to_string(gif.frames.size()) + ": " + fault);
    const std::vector<uint32_t> before = canvas;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const uint8_t entry = pixels[static_cast<size_t>(y) * width + x];
        // Checked before transparency, so even a transparent entry must lie in the table.
        if (entry >= table.size()) return fail("entry " + std::to_string(entry) + " not in table");
        if (entry != transparent)
          canvas[static_cast<size_t>(top + y) * gif.width + left + x] = table[entry];
      }
    gif.frames.push_back(canvas);
    gif.delays.push_back(delay);
    // Disposal 3 puts back the canvas from before this image; 2 clears only the image's own
    // rectangle, to kNothing and not to the background colour.
    if (disposal == 3) canvas = before;
    if (disposal == 2)
      for (int y = top; y < top + height; ++y)
        std::fill_n(&canvas[static_cast<size_t>(y) * gif.width + left], width, StrictGif::kNothing);
    delay = -1;
    disposal = 0;
    transparent = -1;
  }
  if (!in.atEnd()) return fail("bytes after the trailer");
  return gif;
}

std::vector<uint8_t> rgbBytes(const std::vector<uint32_t>& canvas) {
  std::vector<uint8_t> rgb;
  for (uint32_t pixel : canvas) {
    // Table colours fit in 24 bits, so kNothing matches none of them; only here do undrawn and
    // black pixels become alike.
    if (pixel == StrictGif::kNothing) pixel = 0;
    rgb.insert(rgb.end(), {static_cast<uint8_t>(pixel >> 16), static_cast<uint8_t>(pixel >> 8),
                           static_cast<uint8_t>(pixel)});
  }
  return rgb;
}

}  // namespace test
