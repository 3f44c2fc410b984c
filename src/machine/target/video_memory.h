// The host's VideoMemory: writes go to the simulated adapter's display memory.
#pragma once

#include <cstdint>

#include "target/machine_core.h"

struct VideoByte {
  uint16_t offset;
  void operator=(uint8_t colour) const { pc::core::writeVideo(offset, colour); }
};

struct VideoMemoryWindow {
  constexpr VideoByte operator[](uint16_t offset) const { return VideoByte{offset}; }
};

inline constexpr VideoMemoryWindow VideoMemory{};
