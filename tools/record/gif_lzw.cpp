#include "tools/record/gif_lzw.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace gif {
namespace {

constexpr uint32_t kCodeLimit = 4096;  // codes are at most 12 bits

// The strings of the code table: each code made of a shorter string's code and
// one pixel, found by that pair. Open addressing in 8,192 slots (less than half
// full at most), each slot the pair and its code in one word.
class StringTable {
 public:
  static constexpr uint32_t kEmpty = 0xFFFFFFFF;  // no pair has the code 4095 after 4095

  void clear() { std::memset(slots_, 0xFF, sizeof slots_); }

  // The code of `prefix` followed by `pixel`; otherwise kEmpty, with `slot` where
  // it would go.
  uint32_t find(uint32_t prefix, uint32_t pixel, uint32_t& slot) const {
    const uint32_t pair = prefix << 8 | pixel;
    slot = (pair * 0x9E3779B1u) >> (32 - kSlotBits);
    for (;;) {
      const uint32_t entry = slots_[slot];
      if (entry == kEmpty || entry >> 12 == pair) return entry == kEmpty ? kEmpty : entry & 0xFFF;
      slot = (slot + 1) & (kSlots - 1);
    }
  }
  void add(uint32_t slot, uint32_t prefix, uint32_t pixel, uint32_t code) {
    slots_[slot] = (prefix << 8 | pixel) << 12 | code;
  }

 private:
  static constexpr int kSlotBits = 13;
  static constexpr uint32_t kSlots = 1u << kSlotBits;
  uint32_t slots_[kSlots];
};

// Codes packed least significant bit first, as GIF wants them.
class CodeWriter {
 public:
  explicit CodeWriter(uint8_t* out) : out_(out) {}
  void put(uint32_t code, int bits) {
    pending_ |= uint64_t{code} << pendingBits_;
    pendingBits_ += bits;
    written_ += static_cast<uint64_t>(bits);
    if (pendingBits_ >= 32) {
      for (int i = 0; i < 4; ++i) *out_++ = static_cast<uint8_t>(pending_ >> (8 * i));
      pending_ >>= 32;
      pendingBits_ -= 32;
    }
  }
  // Writes out the last bits; returns the end of the bytes.
  uint8_t* finish() {
    for (; pendingBits_ > 0; pendingBits_ -= 8, pending_ >>= 8)
      *out_++ = static_cast<uint8_t>(pending_);
    pendingBits_ = 0;
    return out_;
  }
  uint64_t bitsWritten() const { return written_; }

 private:
  uint8_t* out_;
  uint64_t pending_ = 0;
  int pendingBits_ = 0;
  uint64_t written_ = 0;
};

int policy() {
  static int p = std::getenv("LZW_POLICY") ? std::atoi(std::getenv("LZW_POLICY")) : 2;
  return p;
}
double threshold() {
  static double t = std::getenv("LZW_T") ? std::atof(std::getenv("LZW_T")) : 1.0;
  return t;
}
uint64_t windowPixels() {
  static uint64_t w = std::getenv("LZW_W") ? std::atoll(std::getenv("LZW_W")) : 4096;
  return w;
}

}  // namespace

void compressPixels(const uint8_t* pixels, int width, int height, size_t stride,
                    const std::array<uint8_t, 256>& entryOf, int codeSize,
                    std::vector<uint8_t>& blocks) {
  const uint32_t kClearCode = 1u << codeSize, kEndCode = kClearCode + 1,
                 kFirstString = kClearCode + 2;
  const int kFirstBits = codeSize + 1;
  if (width <= 0 || height <= 0) return;
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  // At most a code and a clear code a pixel, 12 bits each.
  std::vector<uint8_t> stream(3 * count + 16);
  static thread_local StringTable table;
  table.clear();
  CodeWriter codes(stream.data());
  codes.put(kClearCode, kFirstBits);
  uint32_t next = kFirstString;
  int bits = kFirstBits;
  uint32_t prefix = entryOf[pixels[0]];
  uint64_t consumed = 1;  // pixels taken into strings
  uint64_t fillStartPixels = 0, fillStartBits = codes.bitsWritten();
  double fillCost = 0;
  uint64_t windowPixels0 = 0, windowBits0 = 0;
  double bestCost = 1e9;
  const int mode = policy();
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = pixels + static_cast<size_t>(y) * stride;
    for (int x = y == 0 ? 1 : 0; x < width; ++x, ++consumed) {
      const uint32_t pixel = entryOf[row[x]];
      uint32_t slot = 0;
      const uint32_t code = table.find(prefix, pixel, slot);
      if (code != StringTable::kEmpty) {
        prefix = code;
        continue;
      }
      codes.put(prefix, bits);
      if (next < kCodeLimit) {
        table.add(slot, prefix, pixel, next++);
        if (next > (1u << bits)) ++bits;
        if (next == kCodeLimit) {
          fillCost = static_cast<double>(codes.bitsWritten() - fillStartBits) /
                     static_cast<double>(consumed - fillStartPixels);
          windowPixels0 = consumed;
          windowBits0 = codes.bitsWritten();
          bestCost = 1e9;
          if (mode == 0) {
            codes.put(kClearCode, bits);
            table.clear();
            next = kFirstString;
            bits = kFirstBits;
            fillStartPixels = consumed;
            fillStartBits = codes.bitsWritten();
          }
        }
      } else if (consumed - windowPixels0 >= windowPixels()) {
        const double cost = static_cast<double>(codes.bitsWritten() - windowBits0) /
                            static_cast<double>(consumed - windowPixels0);
        bool clear = false;
        if (mode == 2) clear = cost > fillCost * threshold();
        if (mode == 3) {
          clear = cost > bestCost * threshold();
          if (cost < bestCost) bestCost = cost;
        }
        windowPixels0 = consumed;
        windowBits0 = codes.bitsWritten();
        if (clear) {
          codes.put(kClearCode, bits);
          table.clear();
          next = kFirstString;
          bits = kFirstBits;
          fillStartPixels = consumed;
          fillStartBits = codes.bitsWritten();
        }
      }
      prefix = pixel;
    }
  }
  codes.put(prefix, bits);
  // The decoder takes the last code as it takes every other, and may widen its
  // codes for the end code.
  if (next < kCodeLimit && next + 1 > (1u << bits)) ++bits;
  codes.put(kEndCode, bits);
  const uint8_t* end = codes.finish();
  for (const uint8_t* block = stream.data(); block < end;) {
    const size_t length = std::min<size_t>(255, static_cast<size_t>(end - block));
    blocks.push_back(static_cast<uint8_t>(length));
    blocks.insert(blocks.end(), block, block + length);
    block += length;
  }
}

}  // namespace gif
