// The window's keys as the PC keyboard sends them: SDL numbers keys by their USB
// usage, which finds them in the keyboard's table of keys.
#pragma once

#include <SDL_scancode.h>

#include "shells/devices/keyboard_keys.h"

inline KeyIndex keyOf(SDL_Scancode key) { return keyWithUsage(key); }
inline ScanBytes pressBytes(SDL_Scancode key) { return pressBytes(keyOf(key)); }
inline ScanBytes releaseBytes(SDL_Scancode key) { return releaseBytes(keyOf(key)); }
