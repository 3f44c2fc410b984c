// What tests look at inside the simulated PC beyond what its shells need
// (machine/pc.h): the interrupt side's counts, the BIOS's keyboard bytes, single
// bytes of display memory, the picture as RGB, and a log of port writes. The
// host's library vistador_probes; no shell or tool links it.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "machine/pc.h"

namespace pc::probes {

// ---- Keyboard and interrupts, since power-on -----------------------------------

bool interruptsEnabled();
uint64_t keyboardInterruptsTaken();
uint64_t endOfInterruptsReceived();
// Times the processor halted in an idle wait loop until the next interrupt.
uint64_t processorHalts();
// Scan bytes that reached the BIOS keyboard handler (the system's own).
std::vector<uint8_t> biosKeyboardBytes();

// ---- Display memory ------------------------------------------------------------

uint8_t videoByte(uint16_t offset);
void fillVideoMemory(uint8_t value);

// The picture as 8-bit RGB, three bytes a pixel, each level scaled by eightBitLevel.
std::vector<uint8_t> rgbPixels(const GraphicsPicture& picture);

// ---- Ports -----------------------------------------------------------------------

struct PortWrite {
  uint16_t port;
  uint8_t value;
  bool operator==(const PortWrite&) const = default;
};

// Every OUT from the log's making to its end, in order, from any thread: a
// subscriber of pc::onPortWrite.
class PortLog {
 public:
  PortLog();
  PortLog(const PortLog&) = delete;
  PortLog& operator=(const PortLog&) = delete;

  std::vector<PortWrite> writes() const;

 private:
  mutable std::mutex mutex_;
  std::vector<PortWrite> writes_;
  Subscription subscription_;  // last: it goes first, before what its call fills
};

}  // namespace pc::probes
