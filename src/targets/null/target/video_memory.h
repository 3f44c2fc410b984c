// The null target's VideoMemory: there is no screen, so every write goes nowhere.
#pragma once

#include <cstdint>

struct VideoByte {
  void operator=(uint8_t) const {}
};

struct VideoRun {
  VideoByte operator[](uint16_t) const { return {}; }
  VideoRun& operator+=(uint16_t) { return *this; }
};

struct VideoMemoryWindow {
  constexpr VideoByte operator[](uint16_t) const { return {}; }
  VideoRun run(uint16_t) const { return {}; }
};

inline constexpr VideoMemoryWindow VideoMemory{};
