// The LZW compression of a GIF image's pixels.
//
// The code table is not cleared the moment it fills: it is kept, no longer
// growing, for as long as its strings still compress the pixels about as well as
// a fresh table would, and cleared only when they stop doing so. The codes are
// GIF's standard LZW stream; every decoder reads a full table that goes on
// without a clear.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace record::gif {

// Compresses `height` rows of `width` pixels, each row `stride` bytes after the
// one before, each pixel stored as its entry `entryOf[pixel]` (below 2 to the
// power `codeSize`, 2 to 8), and appends them to `blocks` as GIF's data
// sub-blocks: each a length byte (1 to 255) and that many bytes. Neither the code
// size before them nor the empty block that ends them is included.
void compressPixels(const uint8_t* pixels, int width, int height, size_t stride,
                    const std::array<uint8_t, 256>& entryOf, int codeSize,
                    std::vector<uint8_t>& blocks);

}  // namespace record::gif
