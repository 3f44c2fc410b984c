// What the PC's monitor shows, as 640 x 480 pixels of 0xRRGGBB: the 400 scan
// lines of either mode on a 4:3 screen, each scan line 1.2 pixels tall on average
// (nearest, so every pixel is one the adapter puts out).
#pragma once

#include <cstdint>

#include "machine/pc.h"

namespace monitor {

inline constexpr int kWidth = 640;
inline constexpr int kHeight = 480;
inline constexpr int kScanLines = 400;

// A colour register's colour as the DAC puts it out, 0xRRGGBB.
uint32_t rgbOf(const pc::Colour& colour);

// The pixels of one scan line of a character cell, the leftmost in bit 7: the
// glyph's, or the cursor's underline when it is shown in that cell.
uint8_t cellBits(const pc::TextPicture& text, int row, int column, int glyphLine, bool cursorShown);

// Mode 13h: 320 columns, each two pixels wide.
void composeGraphics(const pc::GraphicsPicture& picture, uint32_t* pixels);

// Text mode: 80 x 25 characters of 8 x 16 in the colour of register 7 on
// register 0 (light grey on black), the cursor as an underline when shown.
void composeText(const pc::TextPicture& text, const pc::Colour& ink, const pc::Colour& paper,
                 bool cursorShown, uint32_t* pixels);

}  // namespace monitor
