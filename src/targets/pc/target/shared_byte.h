// The host's SharedByte: an atomic byte, since the keyboard interrupt is delivered
// on another thread. A load is also a poll that the machine uses to notice an idle
// wait loop.
#pragma once

#include <atomic>
#include <cstdint>

#include "machine/bus.h"

struct SharedByte {
  std::atomic<uint8_t> value;

  uint8_t load() const {
    pc::bus::notePoll();
    return value.load(std::memory_order_relaxed);
  }
  void store(uint8_t byte) { value.store(byte, std::memory_order_relaxed); }
};
