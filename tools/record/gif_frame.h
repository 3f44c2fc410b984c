// A frame of the GIF export as its image: only the rectangle that differs from
// the frame before, in the animation's colours or in a table of its own. The
// same bytes for the recorder's file and for the page's GIF.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tools/record/frame_picture.h"
#include "tools/record/gif_image.h"

namespace record::gif {

// The smallest rectangle holding every pixel that differs; 1 x 1 when none does,
// since a frame cannot be empty.
Area changedArea(const std::vector<uint8_t>& before, const std::vector<uint8_t>& now, int width,
                 int height);

// Appends the image of `frame` (its descriptor, its table if it has one, its
// compressed pixels). `previous` is null for the first frame; `globalPalette` is
// the first frame's registers, whose colours are the animation's table.
void appendFrameImage(const FramePicture* previous, const FramePicture& frame,
                      const std::array<uint8_t, 768>& globalPalette, std::vector<uint8_t>& bytes);

}  // namespace record::gif
