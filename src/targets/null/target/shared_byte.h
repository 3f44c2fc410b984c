// The null target's SharedByte. The program's loads of it are its polls of the
// keyboard, so each one gives the null keyboard its turn (null_platform.cpp): it
// may deliver a byte through the keyboard interrupt before the load reads.
#pragma once

#include <cstdint>

void nullKeyboardPoll();

struct SharedByte {
  uint8_t value;

  uint8_t load() const {
    nullKeyboardPoll();
    return value;
  }
  void store(uint8_t byte) { value = byte; }
};
