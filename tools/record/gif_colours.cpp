#include "tools/record/gif_colours.h"

#include <algorithm>

namespace record::gif {
namespace {

// Colours as 0xRRGGBB.
uint32_t colourOf(const uint8_t* rgb) {
  return uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2];
}

// The bits an index into `entries` entries needs: 1 to 8.
int bitsFor(size_t entries) {
  int bits = 1;
  while ((size_t{1} << bits) < entries) ++bits;
  return bits;
}

// LZW's code size for entries 0..last: never below 2.
int codeSizeFor(size_t last) { return std::max(2, bitsFor(last + 1)); }

ColourTable tableOf(const std::vector<uint32_t>& colours) {
  ColourTable table(size_t{3} << bitsFor(colours.size()), 0);
  for (size_t i = 0; i < colours.size(); ++i) {
    table[i * 3] = static_cast<uint8_t>(colours[i] >> 16);
    table[i * 3 + 1] = static_cast<uint8_t>(colours[i] >> 8);
    table[i * 3 + 2] = static_cast<uint8_t>(colours[i]);
  }
  return table;
}

// Colours and the entry of each, sorted to be looked up; the first entry of a
// colour that a table holds twice (its black padding).
class ColourIndex {
 public:
  explicit ColourIndex(const ColourTable& table) {
    for (size_t e = 0; e * 3 < table.size(); ++e)
      pairs_.push_back(uint64_t{colourOf(&table[e * 3])} << 8 | e);
    std::sort(pairs_.begin(), pairs_.end());
  }
  // The entry of `colour`, or -1.
  int entryOf(uint32_t colour) const {
    auto at = std::lower_bound(pairs_.begin(), pairs_.end(), uint64_t{colour} << 8);
    return at != pairs_.end() && *at >> 8 == colour ? static_cast<int>(*at & 0xFF) : -1;
  }

 private:
  std::vector<uint64_t> pairs_;
};

}  // namespace

ColourTable animationTable(const std::array<uint8_t, 768>& registers) {
  // Each register's colour with its number, so that sorting puts the lowest
  // register of each colour first.
  std::array<uint64_t, 256> sorted{};
  for (int r = 0; r < 256; ++r) sorted[r] = uint64_t{colourOf(&registers[r * 3u])} << 8 | r;
  std::sort(sorted.begin(), sorted.end());
  std::array<bool, 256> firstOfColour{};
  for (int i = 0; i < 256; ++i)
    firstOfColour[sorted[i] & 0xFF] = i == 0 || sorted[i] >> 8 != sorted[i - 1] >> 8;
  std::vector<uint32_t> colours;
  for (int r = 0; r < 256; ++r)
    if (firstOfColour[r]) colours.push_back(colourOf(&registers[r * 3u]));
  return tableOf(colours);
}

FrameColours frameColours(const std::array<uint8_t, 768>& registers, const uint8_t* pixels,
                          int width, int height, size_t stride, const ColourTable& animation) {
  std::array<bool, 256> used{};
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = pixels + static_cast<size_t>(y) * stride;
    for (int x = 0; x < width; ++x) used[row[x]] = true;
  }
  const ColourIndex inAnimation(animation);
  FrameColours global, local;
  bool allInAnimation = true;
  size_t lastGlobal = 0;
  std::vector<uint32_t> own;  // the colours used, in the order of their first register
  for (int r = 0; r < 256; ++r) {
    if (!used[r]) continue;
    const uint32_t colour = colourOf(&registers[r * 3u]);
    const int entry = inAnimation.entryOf(colour);
    allInAnimation = allInAnimation && entry >= 0;
    global.entryOf[r] = static_cast<uint8_t>(std::max(entry, 0));
    lastGlobal = std::max(lastGlobal, static_cast<size_t>(global.entryOf[r]));
    auto mine = std::find(own.begin(), own.end(), colour);
    local.entryOf[r] = static_cast<uint8_t>(mine - own.begin());
    if (mine == own.end()) own.push_back(colour);
  }
  local.local = tableOf(own);
  local.codeSize = codeSizeFor(own.size() - 1);
  global.codeSize = codeSizeFor(lastGlobal);
  if (!allInAnimation) return local;
  // A bit less a code saves about 1/160 of a byte a pixel (the zoom's frames);
  // the table costs three bytes an entry.
  const uint64_t bitsSaved = static_cast<uint64_t>(std::max(0, global.codeSize - local.codeSize));
  const uint64_t area = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  return bitsSaved > 0 && area * bitsSaved >= 160 * local.local.size() ? local : global;
}

}  // namespace record::gif
