// What the PC's monitor shows, as 640 x 480 pixels of 0xRRGGBB: the 400 scan
// lines of either mode on a 4:3 screen, each scan line 1.2 pixels tall on average
// (nearest, so every pixel is one the adapter puts out). Its colours and its
// character cells; the screen tracker composes the picture from them.
#pragma once

#include <cstdint>

#include "machine/pc.h"

namespace frontend {

inline constexpr int kWidth = 640;
inline constexpr int kHeight = 480;
inline constexpr int kScanLines = 400;

// A colour register's colour as the DAC puts it out, 0xRRGGBB.
uint32_t rgbOf(const pc::Colour& colour);

// The pixels of one scan line of a character cell, the leftmost in bit 7: the
// glyph's, or the cursor's underline when it is shown in that cell.
uint8_t cellBits(const pc::TextPicture& text, int row, int column, int glyphLine, bool cursorShown);

}  // namespace frontend
