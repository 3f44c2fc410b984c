// One image of the GIF export as the bytes of the file: its descriptor, its own
// colour table if it has one, and its pixels compressed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/record/gif_colours.h"

namespace record::gif {

// Where an image goes on the logical screen.
struct Area {
  int left, top, width, height;
};

// Appends the image of `area` whose pixels (register numbers) are `pixels`, rows
// `stride` bytes apart, stored with `colours`.
void appendImage(const Area& area, const uint8_t* pixels, size_t stride,
                 const FrameColours& colours, std::vector<uint8_t>& bytes);

}  // namespace record::gif
