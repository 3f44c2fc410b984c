// The host's VideoMemory: writes go to the simulated adapter's display memory.
#pragma once

#include <cstdint>

#include "machine/bus.h"

struct VideoByte {
  uint16_t offset;
  void operator=(uint8_t colour) const { pc::bus::writeVideo(offset, colour); }
};

// A run of writes upward from an offset; each write is one of its own.
struct VideoRun {
  uint16_t offset;
  VideoByte operator[](uint16_t k) const { return VideoByte{static_cast<uint16_t>(offset + k)}; }
  VideoRun& operator+=(uint16_t count) {
    offset = static_cast<uint16_t>(offset + count);
    return *this;
  }
};

struct VideoMemoryWindow {
  constexpr VideoByte operator[](uint16_t offset) const { return VideoByte{offset}; }
  VideoRun run(uint16_t offset) const { return VideoRun{offset}; }
};

inline constexpr VideoMemoryWindow VideoMemory{};
