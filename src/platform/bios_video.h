// BIOS video service, interrupt 10h function 0: set the video mode.
// Mode 2 is the 80 x 25 text screen, mode 13h the 320 x 200 screen of 256 colours.
#pragma once

#include <cstdint>

inline constexpr uint8_t kTextMode = 0x02;
inline constexpr uint8_t kGraphicsMode = 0x13;

void setVideoMode(uint8_t mode);
