// The tests' picture of what the PC's monitor shows, 640 x 480 pixels of
// 0xRRGGBB: the 400 scan lines of either mode on a 4:3 screen, each pixel the
// nearest scan line's (y * 400 / 480). Written plainly, a pixel at a time, from
// the adapter's own description, to check the shells' composer against.
#pragma once

#include <cstdint>
#include <vector>

#include "machine/pc.h"

namespace test {

inline constexpr int kMonitorWidth = 640;
inline constexpr int kMonitorHeight = 480;

// A colour register's 6-bit levels as the DAC puts them out: each level's bits,
// then its top two bits again.
uint32_t dacRgb(const pc::Colour& colour);

// Mode 13h: each of the 320 pixels of a scan line two pixels wide.
std::vector<uint32_t> monitorPicture(const pc::GraphicsPicture& picture);

// Text mode: 80 x 25 cells of 8 x 16 in `ink` on `paper`; with `cursorShown` the
// cursor cell's glyph lines 13 and 14 (the bottom two but one, as the BIOS sets
// the cursor) all ink.
std::vector<uint32_t> monitorPicture(const pc::TextPicture& text, const pc::Colour& ink,
                                     const pc::Colour& paper, bool cursorShown);

}  // namespace test
