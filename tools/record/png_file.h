// PNG files through libpng.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes 8-bit RGB pixels, row after row; on failure returns false and says why.
bool writeRgbPng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb,
                 std::string& error);
