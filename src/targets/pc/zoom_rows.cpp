// The zoom's render rows into the simulated adapter's display memory, a word of
// eight samples at a time (targets/pc/target/zoom_rows.h).
#include "target/zoom_rows.h"  // by include path: this target's own

#include <cstring>

#include "machine/bus.h"

namespace pc_target {
namespace {

constexpr int kRunWords = 40;
constexpr uint16_t kRunLength = 8 * kRunWords;

// One word of display memory, eight samples, stored as a whole at an offset that
// is a multiple of 8. The first sample is the lowest byte in memory, on any byte
// order.
void storeWord(uint16_t offset, const uint8_t (&samples)[8]) {
  uint64_t word;
  std::memcpy(&word, samples, sizeof word);
  auto* at = static_cast<uint64_t*>(__builtin_assume_aligned(&pc::bus::videoBytes[offset], 8));
  __atomic_store_n(at, word, __ATOMIC_RELAXED);
}

}  // namespace

void drawZoomRow(const uint8_t* columns, uint16_t start, const uint8_t* textureRow) {
  pc::bus::writeVideo(start, textureRow[columns[0]]);
  auto first = static_cast<uint16_t>(start + 1);
  // The renderer's rows always give an aligned run below 65,536; any other is
  // written a byte at a time.
  if (first % 8 != 0 || first > 65536 - kRunLength) [[unlikely]] {
    for (uint16_t k = 0; k < kRunLength; ++k)
      pc::bus::writeVideo(static_cast<uint16_t>(first + k), textureRow[columns[1 + k]]);
    return;
  }
  const uint8_t* column = columns + 1;
  for (int word = 0; word < kRunWords; ++word, column += 8) {
    uint8_t samples[8];
    for (int i = 0; i < 8; ++i) samples[i] = textureRow[column[i]];
    storeWord(static_cast<uint16_t>(first + 8 * word), samples);
  }
  pc::bus::countVideoRun(first, kRunLength);
}

}  // namespace pc_target
