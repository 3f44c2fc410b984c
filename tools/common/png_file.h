// PNG files through libpng, written under a temporary name and moved into place
// complete (see output_file.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Where a picture goes: an existing file (or link) there is replaced only with
// `replace`; `size` receives the file's bytes.
struct PngTarget {
  std::string path;
  bool replace = true;
  uint64_t* size = nullptr;
};

// Writes 8-bit RGB pixels, row after row; on failure returns false and says why.
bool writeRgbPng(const PngTarget& target, int width, int height, const std::vector<uint8_t>& rgb,
                 std::string& error);

// Writes one byte a pixel, row after row, each a number into the 256 colours of
// `palette` (8-bit red, green, blue); on failure returns false and says why.
bool writeIndexedPng(const PngTarget& target, int width, int height,
                     const std::vector<uint8_t>& pixels, const std::array<uint8_t, 768>& palette,
                     std::string& error);
