#include "tools/record/gif_colours.h"

#include <algorithm>
#include <cstdlib>

namespace gif {
namespace {

uint32_t colourOf(const std::array<uint8_t, 768>& registers, int index) {
  const uint8_t* rgb = &registers[static_cast<size_t>(index) * 3];
  return uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2];
}

// The bits an index into `entries` entries needs: 1 to 8.
int bitsFor(size_t entries) {
  int bits = 1;
  while ((size_t{1} << bits) < entries) ++bits;
  return bits;
}

ColourTable tableOf(const std::vector<uint32_t>& colours) {
  ColourTable table(size_t{3} << bitsFor(colours.size()), 0);
  for (size_t i = 0; i < colours.size(); ++i) {
    table[i * 3] = static_cast<uint8_t>(colours[i] >> 16);
    table[i * 3 + 1] = static_cast<uint8_t>(colours[i] >> 8);
    table[i * 3 + 2] = static_cast<uint8_t>(colours[i]);
  }
  return table;
}

// LZW's code size for entries 0..last: never below 2.
int codeSizeFor(int last) { return std::max(2, bitsFor(static_cast<size_t>(last) + 1)); }

}  // namespace

ColourTable animationTable(const std::array<uint8_t, 768>& registers) {
  std::vector<uint32_t> colours;
  for (int r = 0; r < 256; ++r) {
    const uint32_t colour = colourOf(registers, r);
    if (std::find(colours.begin(), colours.end(), colour) == colours.end())
      colours.push_back(colour);
  }
  return tableOf(colours);
}

FrameColours frameColours(const std::array<uint8_t, 768>& registers, const uint8_t* pixels,
                          int width, int height, size_t stride, const ColourTable& animation) {
  std::array<bool, 256> used{};
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = pixels + static_cast<size_t>(y) * stride;
    for (int x = 0; x < width; ++x) used[row[x]] = true;
  }
  // The animation's entries of each colour, to look up.
  std::vector<uint32_t> entries;
  for (size_t e = 0; e < animation.size(); e += 3)
    entries.push_back(uint32_t{animation[e]} << 16 | uint32_t{animation[e + 1]} << 8 |
                      animation[e + 2]);
  FrameColours global, local;
  bool inAnimation = true;
  int lastGlobal = 0;
  std::vector<uint32_t> own;
  for (int r = 0; r < 256; ++r) {
    if (!used[r]) continue;
    const uint32_t colour = colourOf(registers, r);
    auto at = std::find(entries.begin(), entries.end(), colour);
    if (at == entries.end()) {
      inAnimation = false;
    } else {
      global.entryOf[r] = static_cast<uint8_t>(at - entries.begin());
      lastGlobal = std::max<int>(lastGlobal, global.entryOf[r]);
    }
    auto mine = std::find(own.begin(), own.end(), colour);
    local.entryOf[r] = static_cast<uint8_t>(mine - own.begin());
    if (mine == own.end()) own.push_back(colour);
  }
  local.local = tableOf(own);
  local.codeSize = codeSizeFor(static_cast<int>(own.size()) - 1);
  global.codeSize = codeSizeFor(lastGlobal);
  if (!inAnimation) return local;
  // A bit less a code saves a few hundredths of a byte a pixel; the table costs
  // its three bytes an entry.
  const int bitsSaved = global.codeSize - local.codeSize;
  static const long k = std::getenv("GIF_K") ? std::atol(std::getenv("GIF_K")) : 160;
  if (bitsSaved > 0 && static_cast<long>(width) * height * bitsSaved >=
                           k * static_cast<long>(local.local.size()))
    return local;
  return global;
}

}  // namespace gif
