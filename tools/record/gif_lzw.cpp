#include "tools/record/gif_lzw.h"

#include <algorithm>
#include <cstring>

namespace record::gif {
namespace {

constexpr uint32_t kCodeLimit = 4096;  // codes are at most 12 bits

// The strings of the code table: each code made of a shorter string's code and
// one pixel, found by that pair. Open addressing in 8,192 slots (less than half
// full at most), each slot the pair and its code in one word.
class StringTable {
 public:
  static constexpr uint32_t kNone = 0xFFFFFFFF;  // no pair has the code 4095 after 4095

  void clear() { std::memset(slots_, 0xFF, sizeof slots_); }

  // The code of `prefix` followed by `pixel`; otherwise kNone, with `slot` where
  // it would go.
  uint32_t find(uint32_t prefix, uint32_t pixel, uint32_t& slot) const {
    const uint32_t pair = prefix << 8 | pixel;
    slot = (pair * 0x9E3779B1u) >> (32 - kSlotBits);
    for (;;) {
      const uint32_t entry = slots_[slot];
      if (entry == kNone) return kNone;
      if (entry >> 12 == pair) return entry & 0xFFF;
      slot = (slot + 1) & (kSlots - 1);
    }
  }
  void add(uint32_t slot, uint32_t prefix, uint32_t pixel, uint32_t code) {
    slots_[slot] = (prefix << 8 | pixel) << 12 | code;
  }

 private:
  static constexpr int kSlotBits = 14;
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

// When a full table is cleared. A fresh table would cost about what the last
// one cost while it filled, in bits a pixel; the full table's cost is followed
// over its last few codes (each code's weight falling by 1/8 a code after it).
// It is kept until that recent cost is 11/10 of the fill's: a few poor codes
// in a row do not clear strings that go on matching, and strings that no longer
// match do not cost 12 bits a code for long.
class ClearRule {
 public:
  void tableCleared(uint64_t pixels, uint64_t bits) {
    fillPixels_ = pixels;
    fillBits_ = bits;
  }
  void tableFull(uint64_t pixels, uint64_t bits) {
    fillPixels_ = pixels - fillPixels_;
    fillBits_ = bits - fillBits_;
  }
  // A code of `bits` for `pixels` pixels was put.
  void codePut(uint64_t pixels, int bits) {
    recentBits_ += (static_cast<uint64_t>(bits) << kScale) - (recentBits_ >> 3);
    recentPixels_ += (pixels << kScale) - (recentPixels_ >> 3);
  }
  bool clearNow() const { return 10 * recentBits_ * fillPixels_ > 11 * recentPixels_ * fillBits_; }

 private:
  static constexpr int kScale = 8;  // fixed point: the same bytes on every build
  uint64_t fillPixels_ = 0, fillBits_ = 0;
  uint64_t recentBits_ = 0, recentPixels_ = 0;
};

}  // namespace

void compressPixels(const uint8_t* pixels, int width, int height, size_t stride,
                    const std::array<uint8_t, 256>& entryOf, int codeSize,
                    std::vector<uint8_t>& blocks) {
  if (width <= 0 || height <= 0) return;
  const uint32_t clearCode = 1u << codeSize, endCode = clearCode + 1, firstString = clearCode + 2;
  const int firstBits = codeSize + 1;
  const uint64_t count = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  // At most a code and a clear code a pixel, 12 bits each.
  std::vector<uint8_t> stream(3 * count + 16);
  static thread_local StringTable table;
  CodeWriter codes(stream.data());
  ClearRule rule;
  uint32_t next = 0;
  int bits = 0;
  uint64_t taken = 1;  // pixels in the strings so far, the one being matched too
  uint64_t lastCodeEnd = 0;
  // A fresh table for the pixels from `first` on.
  auto clear = [&](uint64_t first) {
    codes.put(clearCode, bits == 0 ? firstBits : bits);
    table.clear();
    next = firstString;
    bits = firstBits;
    rule.tableCleared(first, codes.bitsWritten());
  };
  clear(0);
  uint32_t string = entryOf[pixels[0]];
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = pixels + static_cast<size_t>(y) * stride;
    for (int x = y == 0 ? 1 : 0; x < width; ++x, ++taken) {
      const uint32_t pixel = entryOf[row[x]];
      uint32_t slot = 0;
      const uint32_t code = table.find(string, pixel, slot);
      if (code != StringTable::kNone) {
        string = code;
        continue;
      }
      codes.put(string, bits);
      rule.codePut(taken - lastCodeEnd, bits);
      lastCodeEnd = taken;
      if (next < kCodeLimit) {
        table.add(slot, string, pixel, next++);
        // The decoder widens its codes once the next string's code needs it.
        if (next > (1u << bits)) ++bits;
        if (next == kCodeLimit) rule.tableFull(taken, codes.bitsWritten());
      } else if (rule.clearNow()) {
        clear(taken);
      }
      string = pixel;
    }
  }
  codes.put(string, bits);
  // The decoder counts a string for the last code as for every other, and may
  // widen its codes for the end code.
  if (next < kCodeLimit && next + 1 > (1u << bits)) ++bits;
  codes.put(endCode, bits);
  const uint8_t* end = codes.finish();
  for (const uint8_t* block = stream.data(); block < end;) {
    const size_t length = std::min<size_t>(255, static_cast<size_t>(end - block));
    blocks.push_back(static_cast<uint8_t>(length));
    blocks.insert(blocks.end(), block, block + length);
    block += length;
  }
}

}  // namespace record::gif
