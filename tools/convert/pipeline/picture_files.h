// The bytes of a converted picture: what BASE.vga and BASE.pal hold, and the
// preview's pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/convert/pipeline/dac_quantiser.h"

namespace convert {

// 4 bytes that the program never reads (zero), then the pixel bytes, top row first.
std::vector<uint8_t> pictureFileBytes(const IndexedPicture& picture);
// The 256 entries' red, green and blue levels.
std::vector<uint8_t> paletteFileBytes(const IndexedPicture& picture);
// The picture as the DAC shows it, each pixel `scale` x `scale`, as 8-bit RGB.
std::vector<uint8_t> previewPixels(const IndexedPicture& picture, int scale);

}  // namespace convert
