/*
 * Squares and resamples RGBA pixels, optionally makes the edges seamless, then reduces the result
 * to at most 256 DAC colours. The C entry point checks its arguments, turns flag bits into a
 * Conversion, runs the same steps and copies the results into the caller's buffers.
 */
#include "tools/convert/pipeline/convert_pixels.h"

#include <cstring>

#include "tools/convert/pipeline/picture_files.h"
#include "tools/convert/pipeline/seamless_tile.h"

namespace convert {

IndexedPicture convertPixels(const uint8_t* rgba, int width, int height, const Conversion& how) {
  std::vector<Rgb> pixels = squarePicture(rgba, width, height, how.framing);
  // Before quantising, so that the palette is chosen from the blended edges too.
  if (how.tile) makeSeamless(pixels, kPictureSize);
  // A seamless picture is repeated side by side: its dithering wraps around too.
  return quantise(pixels, kPictureSize, kPictureSize, how.dither, how.tile);
}

}  // namespace convert

extern "C" int vistador_convert_pixels(const uint8_t* rgba, int width, int height, int flags,
                                       uint8_t* picture_out, uint8_t* palette_out,
                                       uint8_t* preview_rgb_out) {
  constexpr int kKnown = VISTADOR_CONVERT_FIT | VISTADOR_CONVERT_TILE | VISTADOR_CONVERT_DITHER;
  // An unknown flag bit is refused, not ignored; only the preview buffer may be null.
  if (!rgba || !picture_out || !palette_out || width < 1 || height < 1 || (flags & ~kKnown) != 0)
    return VISTADOR_CONVERT_BAD_ARGUMENTS;
  // takesImageOf has upper bounds only, so sides below 1 must already be refused.
  if (!convert::takesImageOf(width, height)) return VISTADOR_CONVERT_TOO_LARGE;
  convert::Conversion how;
  how.framing = flags & VISTADOR_CONVERT_FIT ? convert::Framing::fit : convert::Framing::crop;
  how.tile = (flags & VISTADOR_CONVERT_TILE) != 0;
  how.dither =
      flags & VISTADOR_CONVERT_DITHER ? convert::Dither::floydSteinberg : convert::Dither::none;
  convert::IndexedPicture picture = convert::convertPixels(rgba, width, height, how);
  std::vector<uint8_t> bytes = convert::pictureFileBytes(picture);
  // The caller's buffer must hold the header too: 4 + 128 x 128 = 16388 bytes.
  std::memcpy(picture_out, bytes.data(), bytes.size());
  std::memcpy(palette_out, picture.levels.data(), picture.levels.size());
  if (preview_rgb_out) {
    bytes = convert::previewPixels(picture, 2);
    std::memcpy(preview_rgb_out, bytes.data(), bytes.size());
  }
  // Palette entries in use, 1 to 256.
  return picture.coloursUsed;
}
