/*
 * Blends a square picture in place with its left-right mirror image, then that result with its
 * top-bottom one, the mirror's share depending on the distance to the nearer edge.
 */
#include "tools/convert/pipeline/seamless_tile.h"

#include <algorithm>

namespace convert {

void makeSeamless(std::vector<Rgb>& pixels, int size) {
  const int band = std::max(size / 5, 1);
  auto mirrorShare = [&](int at) {
    int fromEdge = std::min(at, size - 1 - at);
    if (fromEdge >= band) return 0.0f;
    float t = static_cast<float>(fromEdge) / static_cast<float>(band);
    // At size 128 the band is 25: the edge itself gets 0.5, and 5 pixels in, t = 0.2 gives 0.448.
    return 0.5f * (1.0f - t * t * (3.0f - 2.0f * t));
  };
  auto blend = [](const Rgb& a, const Rgb& b, float share) {
    return Rgb{a.red + (b.red - a.red) * share, a.green + (b.green - a.green) * share,
               a.blue + (b.blue - a.blue) * share};
  };
  auto at = [size](int x, int y) {
    return static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x);
  };
  // A copy is needed because each pixel's mirror partner is overwritten in the same pass.
  std::vector<Rgb> source = pixels;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      pixels[at(x, y)] = blend(source[at(x, y)], source[at(size - 1 - x, y)], mirrorShare(x));
  source = pixels;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      pixels[at(x, y)] = blend(source[at(x, y)], source[at(x, size - 1 - y)], mirrorShare(y));
}

}  // namespace convert
