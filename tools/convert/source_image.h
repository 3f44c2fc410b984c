// The user's image, decoded by the image library, and the preview written as PNG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/convert/pipeline/dac_quantiser.h"

namespace convert {

// Starts the image library, before anything else here (again: nothing more), its
// temporary files in a folder of the converter's own (tool::makePrivateFolder);
// false, with why in one line, when that folder cannot be made.
bool startImageLibrary(const char* programPath, std::string& error);

// cannotCache: the library's pixel cache on disk could not grow (a full disk).
enum class ReadResult { read, unreadable, notAnImage, tooLarge, notAccepted, cannotCache };

// Decoded pixels: 8-bit RGBA, top row first, upright.
struct DecodedImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

// The image in `path`, turned upright as its orientation says; the first frame of
// an animation or page of a document, no other ever read. Only raster formats
// are decoded (see image_kind.h), recognised by their contents, within the
// converter's bounds on the file's size and the image's pixels, checked before
// the pixels are decoded. A file whose decoder warns of lost pixels (cut short,
// corrupt) is damaged. On failure says why in one line.
ReadResult decodeImage(const std::string& path, DecodedImage& image, std::string& error);

// Writes the picture as the DAC shows it to a PNG file, scaled up `scale` times
// (whole pixels), replacing a file or link there only with `replace`; on
// failure returns false and says why in one line.
bool writePreview(const std::string& path, const IndexedPicture& picture, int scale, bool replace,
                  std::string& error);

}  // namespace convert
