// PC scan code set 1 for the keys of a modern keyboard, by physical position.
#pragma once

#include <SDL_scancode.h>

#include <cstdint>

struct ScanBytes {
  uint8_t count;
  uint8_t bytes[6];
};

// What the PC keyboard sends when the key goes down (also for each repeat of a
// held key) and when it comes up. Keys a PC keyboard does not have send nothing.
ScanBytes pressBytes(SDL_Scancode key);
ScanBytes releaseBytes(SDL_Scancode key);
