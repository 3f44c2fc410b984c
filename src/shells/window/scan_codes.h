// The window's keys as the PC keyboard sends them: SDL numbers keys by their USB
// usage, which finds them in the keyboard's table of keys.
#pragma once

#include <SDL_scancode.h>

#include "frontend/keyboard_keys.h"

inline frontend::KeyIndex keyOf(SDL_Scancode key) { return frontend::keyWithUsage(key); }
inline frontend::ScanBytes pressBytes(SDL_Scancode key) { return frontend::pressBytes(keyOf(key)); }
inline frontend::ScanBytes releaseBytes(SDL_Scancode key) {
  return frontend::releaseBytes(keyOf(key));
}
