// Bringing decoded pixels to the picture's 128 x 128 square.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/convert/pipeline/dac_quantiser.h"

namespace convert {

inline constexpr int kPictureSize = 128;

enum class Framing {
  crop,  // the centred square of the image
  fit,   // the whole image, the rest of the square black
};

// `width` x `height` RGBA pixels (8 bits a channel, top row first; transparent
// areas show the screen's black) as kPictureSize x kPictureSize colours, resampled
// with a Lanczos filter in linear light. Pixels already at the picture's size are
// kept as they are. `width` and `height` are at least 1.
std::vector<Rgb> squarePicture(const uint8_t* rgba, int width, int height, Framing framing);

}  // namespace convert
