// PNG files through libpng.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Writes 8-bit RGB pixels, row after row; on failure returns false and says why.
bool writeRgbPng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb,
                 std::string& error);

// Writes one byte a pixel, row after row, each a number into the 256 colours of
// `palette` (8-bit red, green, blue); on failure returns false and says why.
bool writeIndexedPng(const std::string& path, int width, int height,
                     const std::vector<uint8_t>& pixels, const std::array<uint8_t, 768>& palette,
                     std::string& error);
