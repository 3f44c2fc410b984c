// What the VGA's DAC shows for a colour register's 6-bit level, on the 8-bit
// scale of a monitor's input: the level's top bits repeated below it, so 0 is
// black and 63 full. The adapter's picture and the converter's both use this.
#pragma once

#include <stdint.h>

namespace pc {

constexpr uint8_t eightBitLevel(uint8_t level) {
  return static_cast<uint8_t>((level << 2) | (level >> 4));
}

}  // namespace pc
