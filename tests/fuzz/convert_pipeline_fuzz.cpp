// The converter's work after decoding, on any pixels of any size: it must always
// give a valid picture and palette (levels 0..63, every pixel on a used entry,
// unused entries black, the preview showing exactly those colours), refuse sizes
// it does not take without touching the pixels, and give a picture made of at most
// 256 DAC colours back in exactly those colours.
//
// The input: 2 bytes width, 2 bytes height, 1 byte flags, then pixels (repeated
// as far as needed). So that the fuzzer explores rather than waits, the general
// case takes its two steps apart, each at a size that keeps it quick: the
// resampling of the image (up to 1024 a side, 16,384 pixels) to the 128 x 128 square, and the
// colours of a picture of up to 32 x 32 (the quantiser's work grows with the
// pixels, and the square's 16,384 of them take a tenth of a second here). Only
// pictures in DAC colours, which the quantiser keeps, go the whole way through.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tools/convert/pipeline/dac_quantiser.h"
#include "tools/convert/pipeline/square_picture.h"
#include "tools/convert/pipeline/vistador_convert.h"

namespace {

constexpr int kShape = 8;   // flags bit: sides past the largest taken
constexpr int kInDac = 16;  // flags bit: 128 x 128 pixels in DAC colours only

uint8_t shown(uint8_t level) { return static_cast<uint8_t>(level << 2 | level >> 4); }

void check(bool holds) {
  if (!holds) std::abort();
}

// The general case, in its two steps.
void generalCase(const uint8_t* data, size_t size, int width, int height, int flags) {
  while (static_cast<int64_t>(width) * height > 1 << 14) (width > height ? width : height) /= 2;
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 255);
  for (size_t i = 0; size > 0 && i < rgba.size(); ++i) rgba[i] = data[i % size];
  // The square: 128 x 128 colours within the 8-bit scale.
  const std::vector<convert::Rgb> square = convert::squarePicture(
      rgba.data(), width, height, flags & 1 ? convert::Framing::fit : convert::Framing::crop);
  check(square.size() == 128 * 128);
  for (const convert::Rgb& colour : square)
    for (float channel : {colour.red, colour.green, colour.blue})
      check(channel >= -0.5f && channel <= 255.5f);
  // The colours of a small picture of the same pixels.
  const int side = 1 + width % 32, rows = 1 + height % 32;
  std::vector<convert::Rgb> pixels;
  for (int k = 0; k < side * rows; ++k) {
    const uint8_t* at = &rgba[(static_cast<size_t>(k) * 4) % rgba.size()];
    pixels.push_back(
        {static_cast<float>(at[0]), static_cast<float>(at[1]), static_cast<float>(at[2])});
  }
  const convert::IndexedPicture picture = convert::quantise(
      pixels, side, rows, flags & 4 ? convert::Dither::floydSteinberg : convert::Dither::none,
      (flags & 2) != 0);
  check(picture.coloursUsed >= 1 && picture.coloursUsed <= 256);
  check(picture.pixels.size() == pixels.size());
  for (uint8_t entry : picture.pixels) check(entry < picture.coloursUsed);
  for (int entry = 0; entry < 256; ++entry)
    for (int channel = 0; channel < 3; ++channel) {
      const uint8_t level = picture.levels[entry * 3 + channel];
      check(level <= 63);
      if (entry >= picture.coloursUsed) check(level == 0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  int width = 1 + (data[0] | data[1] << 8) % 1024, height = 1 + (data[2] | data[3] << 8) % 1024;
  const int flags = data[4];
  data += 5;
  size -= 5;
  uint8_t picture[VISTADOR_CONVERT_PICTURE_BYTES], palette[VISTADOR_CONVERT_PALETTE_BYTES];
  static uint8_t preview[VISTADOR_CONVERT_PREVIEW_BYTES];
  const int known = flags & 7;

  if (flags & kShape) {
    // Too large: refused from the sides alone (a 4-byte buffer would not hold them).
    const uint8_t pixel[4] = {0, 0, 0, 255};
    width = VISTADOR_CONVERT_MAX_SIDE + 1 + width;
    check(vistador_convert_pixels(pixel, width, height, known, picture, palette, preview) ==
          VISTADOR_CONVERT_TOO_LARGE);
    check(vistador_convert_pixels(pixel, height, width, known, picture, palette, preview) ==
          VISTADOR_CONVERT_TOO_LARGE);
    return 0;
  }
  if (!(flags & kInDac)) {
    generalCase(data, size, width, height, flags);
    return 0;
  }
  // At most 256 colours, each one the DAC shows, opaque: the whole way through.
  width = height = 128;
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 255);
  for (size_t i = 0; i < rgba.size(); i += 4) {
    size_t colour = size > 0 ? data[(i / 4) % size] : 0;
    rgba[i] = shown(static_cast<uint8_t>(colour * 7 % 64));
    rgba[i + 1] = shown(static_cast<uint8_t>(colour * 13 % 64));
    rgba[i + 2] = shown(static_cast<uint8_t>(colour % 64));
  }
  const int used = vistador_convert_pixels(
      rgba.data(), width, height, known & ~(flags & kInDac ? 2 : 0), picture, palette, preview);
  check(used >= 1 && used <= 256);
  for (int i = 0; i < 4; ++i) check(picture[i] == 0);
  for (int entry = 0; entry < 256; ++entry)
    for (int channel = 0; channel < 3; ++channel) {
      uint8_t level = palette[entry * 3 + channel];
      check(level <= 63);
      if (entry >= used) check(level == 0);
    }
  for (size_t k = 0; k < 128 * 128; ++k) {
    const uint8_t entry = picture[4 + k];
    check(entry < used);
    const size_t x = k % 128, y = k / 128;
    for (size_t dy = 0; dy < 2; ++dy)
      for (size_t dx = 0; dx < 2; ++dx)
        for (size_t channel = 0; channel < 3; ++channel)
          check(preview[((y * 2 + dy) * 256 + x * 2 + dx) * 3 + channel] ==
                shown(palette[entry * 3 + channel]));
    for (size_t channel = 0; channel < 3; ++channel)
      check(shown(palette[entry * 3 + channel]) == rgba[k * 4 + channel]);
  }
  return 0;
}
