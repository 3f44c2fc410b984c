/*
 * Converts a frame of palette indices to three planes in one buffer. The luma gets one sample a
 * pixel; each chroma sample comes from the mean colour of a block of up to 2 x 2 pixels. Both work
 * on levels from 0 to 1 and end in limited, which rounds to a byte.
 */
#include "shells/page/clip_frame.h"

#include <cmath>

namespace page {
namespace {

// BT.709's weights of red and blue in the luma.
constexpr double kRed = 0.2126, kBlue = 0.0722;

uint8_t limited(double value) {
  return static_cast<uint8_t>(std::lround(value < 0 ? 0 : value > 255 ? 255 : value));
}

}  // namespace

void clipFrameYuv(const record::FramePicture& frame, std::vector<uint8_t>& planes) {
  const int width = frame.width, height = frame.height;
  const int chromaWidth = (width + 1) / 2, chromaHeight = (height + 1) / 2;
  // Odd sizes round the chroma planes up; 640 x 480 takes 307,200 + 2 x 76,800 = 460,800 bytes.
  planes.assign(static_cast<size_t>(width) * height + 2u * chromaWidth * chromaHeight, 0);
  uint8_t* luma = planes.data();
  uint8_t* blueDifference = luma + static_cast<size_t>(width) * height;
  uint8_t* redDifference = blueDifference + static_cast<size_t>(chromaWidth) * chromaHeight;
  auto colour = [&](int x, int y, int primary) {
    const uint8_t index = frame.pixels[static_cast<size_t>(y) * width + x];
    return frame.palette[index * 3u + primary] / 255.0;
  };
  auto lumaOf = [](double r, double g, double b) {
    return kRed * r + (1 - kRed - kBlue) * g + kBlue * b;
  };
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      luma[static_cast<size_t>(y) * width + x] =
          limited(16 + 219 * lumaOf(colour(x, y, 0), colour(x, y, 1), colour(x, y, 2)));
  // Each chroma sample from the mean colour of the pixels it covers.
  for (int cy = 0; cy < chromaHeight; ++cy)
    for (int cx = 0; cx < chromaWidth; ++cx) {
      double r = 0, g = 0, b = 0;
      int count = 0;
      // The bounds cut the block at an odd right or bottom edge; at least one pixel remains, so
      // count is never 0.
      for (int y = 2 * cy; y < 2 * cy + 2 && y < height; ++y)
        for (int x = 2 * cx; x < 2 * cx + 2 && x < width; ++x) {
          r += colour(x, y, 0);
          g += colour(x, y, 1);
          b += colour(x, y, 2);
          ++count;
        }
      r /= count;
      g /= count;
      b /= count;
      const double l = lumaOf(r, g, b);
      const size_t at = static_cast<size_t>(cy) * chromaWidth + cx;
      // b - l reaches at most 1 - kBlue either way, so the quotient stays within a half and the
      // sample within 16 to 240. Pure blue gives 128 + 112 = 240, any grey 128.
      blueDifference[at] = limited(128 + 224 * (b - l) / (2 * (1 - kBlue)));
      redDifference[at] = limited(128 + 224 * (r - l) / (2 * (1 - kRed)));
    }
}

}  // namespace page
