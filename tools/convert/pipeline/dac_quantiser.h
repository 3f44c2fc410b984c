// Fitting a true-colour picture to what the VGA can show: at most 256 colour
// registers, each a red, green and blue DAC level 0..63.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "machine/dac_level.h"

namespace convert {

// A colour in the 8-bit scale of a monitor's input, 0..255 a channel (not rounded).
struct Rgb {
  float red, green, blue;
};

// The colour a DAC level shows, on the 8-bit scale: what the simulated adapter
// shows, from the one definition of it.
inline uint8_t shownLevel(uint8_t level) { return pc::eightBitLevel(level); }
// The DAC level whose shown colour is nearest to an 8-bit value.
uint8_t nearestLevel(float value);

enum class Dither { none, floydSteinberg };

struct IndexedPicture {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;        // width * height entry numbers, top row first
  std::array<uint8_t, 768> levels{};  // 256 entries of red, green, blue DAC levels
  int coloursUsed = 0;                // entries 0..coloursUsed-1; the rest are black
};

// Chooses at most 256 DAC colours for the picture and maps every pixel to one.
// A picture that shows at most 256 distinct DAC colours keeps exactly those. With
// `wraps`, error diffusion carries across the left and right edges as well, for a
// picture that is repeated side by side.
IndexedPicture quantise(const std::vector<Rgb>& pixels, int width, int height, Dither dither,
                        bool wraps);

}  // namespace convert
