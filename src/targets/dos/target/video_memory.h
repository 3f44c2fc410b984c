// DOS's VideoMemory: display memory through FS, which the start-up points at
// segment A000h and which nothing in the program changes. An offset is the byte's
// address in that segment, so it wraps at 65,536 as the segment does.
#pragma once

#include <cstdint>

using DisplayByte = volatile uint8_t __attribute__((address_space(257)));

struct VideoByte {
  uint16_t offset;
  void operator=(uint8_t colour) const {
    *reinterpret_cast<DisplayByte*>(static_cast<uintptr_t>(offset)) = colour;
  }
};

// A run is a far pointer that steps with the writes: its offsets stay below
// 65,536, so no write needs its address cut to 16 bits.
struct VideoRun {
  DisplayByte* at;
  DisplayByte& operator[](uint16_t k) const { return at[k]; }
  VideoRun& operator+=(uint16_t count) {
    at += count;
    return *this;
  }
};

struct VideoMemoryWindow {
  constexpr VideoByte operator[](uint16_t offset) const { return VideoByte{offset}; }
  VideoRun run(uint16_t offset) const {
    return VideoRun{reinterpret_cast<DisplayByte*>(static_cast<uintptr_t>(offset))};
  }
};

inline constexpr VideoMemoryWindow VideoMemory{};
