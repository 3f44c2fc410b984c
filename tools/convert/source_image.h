// Reading the user's image and bringing it to the picture's 128 x 128 pixels.
#pragma once

#include <string>
#include <vector>

#include "dac_quantiser.h"

namespace convert {

inline constexpr int kPictureSize = 128;

enum class Framing {
  crop,  // the centred square of the image
  fit,   // the whole image, the rest of the square black
};

// Starts the image library; once, before anything else here.
void startImageLibrary(const char* programPath);

enum class ReadResult { read, unreadable, notAnImage };

// The image in `path` (any format the image library knows, recognised by its
// contents; the first frame of an animation) as kPictureSize x kPictureSize
// colours, top row first. On failure says why in one line.
ReadResult readSquarePicture(const std::string& path, Framing framing, std::vector<Rgb>& pixels,
                             std::string& error);

// Writes the picture as the DAC shows it to a PNG file, scaled up `scale` times
// (whole pixels); on failure returns false and says why in one line.
bool writePreview(const std::string& path, const IndexedPicture& picture, int scale,
                  std::string& error);

// Makes a square picture repeat without seams: near each edge it is blended
// with its mirror image, so that opposite edges meet in the same colours.
void makeSeamless(std::vector<Rgb>& pixels, int size);

}  // namespace convert
