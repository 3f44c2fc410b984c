// The zoom's render rows into the simulated adapter's display memory, a word of
// eight samples at a time (targets/pc/target/zoom_rows.h).
#include "target/zoom_rows.h"  // by include path: this target's own

#include <cstring>

#include "machine/bus.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define VISTADOR_BYTE_SHUFFLE 1
#endif

namespace pc::zoom {
namespace {

constexpr uint16_t kRunLength = 8 * kRunGroups;

// The words of display memory from an offset that is a multiple of 8.
uint64_t* wordsAt(uint16_t offset) {
  return static_cast<uint64_t*>(__builtin_assume_aligned(&bus::videoBytes[offset], 8));
}

// One word of display memory, eight samples, stored as a whole. The first
// sample is the lowest byte in memory, on any byte order.
void storeWord(uint16_t offset, const uint8_t (&samples)[8]) {
  uint64_t word;
  std::memcpy(&word, samples, sizeof word);
  __atomic_store_n(wordsAt(offset), word, __ATOMIC_RELAXED);
}

void drawRunByTableReads(const ZoomRowPlan& plan, uint16_t first, const uint8_t* textureRow) {
  const uint8_t* column = plan.columns + 1;
  for (int group = 0; group < kRunGroups; ++group, column += 8) {
    uint8_t samples[8];
    for (int i = 0; i < 8; ++i) samples[i] = textureRow[column[i]];
    storeWord(static_cast<uint16_t>(first + 8 * group), samples);
  }
}

#ifdef VISTADOR_BYTE_SHUFFLE
__attribute__((target("ssse3"))) void drawRunByByteShuffle(const ZoomRowPlan& plan, uint16_t first,
                                                           const uint8_t* textureRow) {
  // The texture row and its first 16 texels again, so that a group that passes
  // column 127 reads on at column 0, as the tiling does.
  alignas(16) uint8_t row[128 + 16];
  for (int i = 0; i < 128; i += 16)
    _mm_store_si128(reinterpret_cast<__m128i*>(row + i),
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(textureRow + i)));
  _mm_store_si128(reinterpret_cast<__m128i*>(row + 128),
                  _mm_load_si128(reinterpret_cast<__m128i*>(row)));
  uint64_t* words = wordsAt(first);
#pragma GCC unroll 8
  for (int group = 0; group < kRunGroups; ++group) {
    __m128i texels =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + plan.groupStart[group]));
    __m128i offsets = _mm_load_si128(reinterpret_cast<const __m128i*>(plan.groupOffsets[group]));
    auto word = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_shuffle_epi8(texels, offsets)));
    __atomic_store_n(words + group, word, __ATOMIC_RELAXED);
  }
}
#endif

ZoomRunCode fastestRunCode() {
  return byteShuffleAvailable() ? ZoomRunCode::byteShuffle : ZoomRunCode::tableReads;
}

}  // namespace

ZoomRunCode zoomRunCode = fastestRunCode();

bool byteShuffleAvailable() {
#ifdef VISTADOR_BYTE_SHUFFLE
  __builtin_cpu_init();
  return __builtin_cpu_supports("ssse3");
#else
  return false;
#endif
}

void planZoomRows(const uint8_t* columns, ZoomRowPlan& plan) {
  plan.columns = columns;
  uint8_t allOffsets = 0;
  const uint8_t* column = columns + 1;
  for (int group = 0; group < kRunGroups; ++group, column += 8) {
    plan.groupStart[group] = column[0];
    uint8_t offsets[16] = {};
    for (int i = 0; i < 8; ++i) {
      // Columns count modulo 128: a group may pass the row's end and go on at 0.
      offsets[i] = static_cast<uint8_t>((column[i] - column[0]) & 127);
      allOffsets |= offsets[i];
    }
    std::memcpy(plan.groupOffsets[group], offsets, sizeof offsets);
  }
  plan.groupsFit = allOffsets < 16;
}

void drawZoomRow(const ZoomRowPlan& plan, uint16_t start, const uint8_t* textureRow) {
  bus::writeVideo(start, textureRow[plan.columns[0]]);
  auto first = static_cast<uint16_t>(start + 1);
  // The renderer's rows always give an aligned run below 65,536; any other is
  // written a byte at a time.
  if (first % 8 != 0 || first > 65536 - kRunLength) [[unlikely]] {
    for (uint16_t k = 0; k < kRunLength; ++k)
      bus::writeVideo(static_cast<uint16_t>(first + k), textureRow[plan.columns[1 + k]]);
    return;
  }
#ifdef VISTADOR_BYTE_SHUFFLE
  if (zoomRunCode == ZoomRunCode::byteShuffle && plan.groupsFit)
    drawRunByByteShuffle(plan, first, textureRow);
  else
#endif
    drawRunByTableReads(plan, first, textureRow);
  bus::countVideoRun(first, kRunLength);
}

}  // namespace pc::zoom
