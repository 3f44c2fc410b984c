// The colour tables of the GIF export, made as small as the frames allow without
// changing a single colour on show.
//
// Colour registers that hold the same colour share one entry of a table (the
// registers often repeat colours, and a pixel of either is then the same
// symbol to LZW, which finds longer strings). A frame's pixels are compressed
// with as few bits as the largest entry they use needs; a frame that uses few
// colours gets a table of just those when that saves more than the table costs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace record::gif {

// A table: 3 bytes (red, green, blue) an entry, a power of two entries (2 to 256).
using ColourTable = std::vector<uint8_t>;

// The animation's table, from the first frame's registers (3 bytes each): each
// colour once, in the order of the first register that holds it, then black up to
// a power of two.
ColourTable animationTable(const std::array<uint8_t, 768>& registers);

// How a frame's pixels are stored.
struct FrameColours {
  ColourTable local;                   // the frame's own table; empty: the animation's
  std::array<uint8_t, 256> entryOf{};  // each register's entry in the table used
  int codeSize = 8;                    // LZW's code size: the bits of the entries used (2 to 8)
};

// The table for a frame whose registers are `registers` and whose pixels (register
// numbers) to store are `height` rows of `width`, `stride` bytes apart.
FrameColours frameColours(const std::array<uint8_t, 768>& registers, const uint8_t* pixels,
                          int width, int height, size_t stride, const ColourTable& animation);

}  // namespace record::gif
