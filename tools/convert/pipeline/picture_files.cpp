/*
 * Turns an indexed picture into its picture file's bytes, its palette file's bytes and a scaled
 * RGB preview. Each function only reads the picture and returns a new vector.
 */
#include "tools/convert/pipeline/picture_files.h"

#include <algorithm>

namespace convert {

std::vector<uint8_t> pictureFileBytes(const IndexedPicture& picture) {
  std::vector<uint8_t> bytes(4 + picture.pixels.size(), 0);
  std::copy(picture.pixels.begin(), picture.pixels.end(), bytes.begin() + 4);
  return bytes;
}

std::vector<uint8_t> paletteFileBytes(const IndexedPicture& picture) {
  return std::vector<uint8_t>(picture.levels.begin(), picture.levels.end());
}

std::vector<uint8_t> previewPixels(const IndexedPicture& picture, int scale) {
  const size_t width = static_cast<size_t>(picture.width * scale),
               height = static_cast<size_t>(picture.height * scale),
               step = static_cast<size_t>(scale);
  std::vector<uint8_t> rgb;
  rgb.reserve(width * height * 3);
  for (size_t y = 0; y < height; ++y)
    for (size_t x = 0; x < width; ++x) {
      // Whole-number division repeats each entry scale times both ways: with width 128 and scale
      // 2, x = 5, y = 3 reads pixel 1 * 128 + 2 = 130.
      size_t entry = picture.pixels[y / step * static_cast<size_t>(picture.width) + x / step];
      for (size_t channel = 0; channel < 3; ++channel)
        rgb.push_back(shownLevel(picture.levels[entry * 3 + channel]));
    }
  return rgb;
}

}  // namespace convert
