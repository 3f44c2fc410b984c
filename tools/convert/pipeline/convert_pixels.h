// Everything the converter does once the image is decoded.
#pragma once

#include <cstdint>

#include "tools/convert/pipeline/dac_quantiser.h"
#include "tools/convert/pipeline/square_picture.h"
#include "tools/convert/pipeline/vistador_convert.h"

namespace convert {

inline constexpr int kMaxImageSide = VISTADOR_CONVERT_MAX_SIDE;
inline constexpr int64_t kMaxImagePixels = VISTADOR_CONVERT_MAX_PIXELS;

struct Conversion {
  Framing framing = Framing::crop;
  bool tile = false;
  Dither dither = Dither::none;
};

// Whether an image of these sides is one the converter takes.
inline bool takesImageOf(int64_t width, int64_t height) {
  return width <= kMaxImageSide && height <= kMaxImageSide && width * height <= kMaxImagePixels;
}

// The square, the resampling, the seamless edges and the colours, from RGBA
// pixels as squarePicture takes them; the sides within takesImageOf.
IndexedPicture convertPixels(const uint8_t* rgba, int width, int height, const Conversion& how);

}  // namespace convert
