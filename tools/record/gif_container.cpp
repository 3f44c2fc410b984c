#include "tools/record/gif_container.h"

#include <cmath>

#include "tools/record/gif_colours.h"

namespace record {
namespace {

void appendWord(int value, std::vector<uint8_t>& bytes) {
  bytes.push_back(static_cast<uint8_t>(value));
  bytes.push_back(static_cast<uint8_t>(value >> 8));
}

void appendText(const char* text, std::vector<uint8_t>& bytes) {
  while (*text != '\0') bytes.push_back(static_cast<uint8_t>(*text++));
}

}  // namespace

int frameDelay(uint64_t index, double framesPerSecond) {
  auto end = [&](uint64_t frames) {
    return std::llround(static_cast<double>(frames) * 100.0 / framesPerSecond);
  };
  return static_cast<int>(end(index + 1) - end(index));
}

namespace gif {

void appendScreen(int width, int height, const std::array<uint8_t, 768>& palette,
                  std::vector<uint8_t>& bytes) {
  const ColourTable table = animationTable(palette);
  int tableBits = 1;
  while ((size_t{3} << tableBits) < table.size()) ++tableBits;
  appendText("GIF89a", bytes);
  appendWord(width, bytes);
  appendWord(height, bytes);
  // A global table of 2 to the power tableBits entries; colour resolution 6,
  // the DAC's bits a primary; background entry 0; no aspect ratio given.
  bytes.push_back(static_cast<uint8_t>(0x80 | (6 - 1) << 4 | (tableBits - 1)));
  bytes.push_back(0);
  bytes.push_back(0);
  bytes.insert(bytes.end(), table.begin(), table.end());
  // The loop: an application extension, its one sub-block "loop 0 times more".
  bytes.insert(bytes.end(), {0x21, 0xFF, 11});
  appendText("NETSCAPE2.0", bytes);
  bytes.insert(bytes.end(), {3, 1, 0, 0, 0});
}

void appendDelay(int delay, std::vector<uint8_t>& bytes) {
  // Disposal 1 (leave in place), no user input, no transparent colour (whose
  // entry byte is then 0xFF, as giflib writes it).
  bytes.insert(bytes.end(), {0x21, 0xF9, 4, 1 << 2});
  appendWord(delay, bytes);
  bytes.insert(bytes.end(), {0xFF, 0});
}

}  // namespace gif
}  // namespace record
