// DOS's SharedByte: a volatile byte. The keyboard interrupt comes between two
// instructions, and a byte load or store is one instruction.
#pragma once

#include <cstdint>

struct SharedByte {
  volatile uint8_t value;

  uint8_t load() const { return value; }
  void store(uint8_t byte) { value = byte; }
};
