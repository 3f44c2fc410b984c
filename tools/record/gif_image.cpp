#include "tools/record/gif_image.h"

#include "tools/record/gif_lzw.h"

namespace record::gif {
namespace {

void appendWord(int value, std::vector<uint8_t>& bytes) {
  bytes.push_back(static_cast<uint8_t>(value));
  bytes.push_back(static_cast<uint8_t>(value >> 8));
}

}  // namespace

void appendImage(const Area& area, const uint8_t* pixels, size_t stride,
                 const FrameColours& colours, std::vector<uint8_t>& bytes) {
  bytes.push_back(0x2C);  // an image descriptor
  appendWord(area.left, bytes);
  appendWord(area.top, bytes);
  appendWord(area.width, bytes);
  appendWord(area.height, bytes);
  // Not interlaced; a table of its own of 2 to the power (n + 1) entries, or none.
  int tableBits = 0;
  while ((size_t{3} << tableBits) < colours.local.size()) ++tableBits;
  bytes.push_back(colours.local.empty() ? 0 : static_cast<uint8_t>(0x80 | (tableBits - 1)));
  bytes.insert(bytes.end(), colours.local.begin(), colours.local.end());
  // The code size goes with the entries the pixels use, not the table's size: a
  // frame that uses only the first entries of a large table takes fewer bits.
  bytes.push_back(static_cast<uint8_t>(colours.codeSize));
  compressPixels(pixels, area.width, area.height, stride, colours.entryOf, colours.codeSize, bytes);
  bytes.push_back(0);  // the empty block after the data
}

}  // namespace record::gif
