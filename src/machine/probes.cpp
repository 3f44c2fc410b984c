/*
 * Answers questions about the machine's state and lets a caller fill display memory or record port
 * writes. The interrupt probes forward to internal functions, the memory probes touch the display
 * bytes directly, and PortLog gathers its entries through a subscription.
 */
#include "machine/probes.h"

#include "machine/bus.h"
#include "machine/machine.h"

namespace pc::probes {

bool interruptsEnabled() { return internal::interruptsEnabled(); }
uint64_t keyboardInterruptsTaken() { return internal::interruptCounts().keyboardInterrupts; }
uint64_t endOfInterruptsReceived() { return internal::interruptCounts().endsOfInterrupt; }
uint64_t processorHalts() { return internal::interruptCounts().halts; }
std::vector<uint8_t> biosKeyboardBytes() { return internal::biosKeyboardBytes(); }

uint8_t videoByte(uint16_t offset) {
  return bus::videoBytes[offset].load(std::memory_order_relaxed);
}

void fillVideoMemory(uint8_t value) {
  for (auto& byte : bus::videoBytes) byte.store(value, std::memory_order_relaxed);
}

std::vector<uint8_t> rgbPixels(const GraphicsPicture& picture) {
  std::vector<uint8_t> rgb;
  rgb.reserve(picture.pixels.size() * 3);
  // An 8-bit index cannot run past the 256 colours.
  for (uint8_t index : picture.pixels) {
    const Colour& colour = picture.colours[index];
    rgb.push_back(eightBitLevel(colour.red));
    rgb.push_back(eightBitLevel(colour.green));
    rgb.push_back(eightBitLevel(colour.blue));
  }
  return rgb;
}

PortLog::PortLog()
    : subscription_(onPortWrite([this](uint16_t port, uint8_t value) {
        // The call runs on the thread that did the OUT, so the lock keeps it apart from a writes()
        // on another.
        std::lock_guard lock(mutex_);
        writes_.push_back(PortWrite{port, value});
      })) {}

std::vector<PortWrite> PortLog::writes() const {
  std::lock_guard lock(mutex_);
  return writes_;
}

}  // namespace pc::probes
