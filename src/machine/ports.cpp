// Port I/O: each port goes to the device that decodes it.
#include "machine/machine.h"
#include "machine/processor_side.h"

namespace pc {

uint8_t cpu::in(uint16_t port) {
  uint8_t value = 0xFF;  // nothing decodes the port: the bus floats high
  if (!internal::interruptPortRead(port, value)) internal::adapterPortRead(port, value);
  return value;
}

void cpu::out(uint16_t port, uint8_t value) {
  if (!internal::interruptPortWrite(port, value)) internal::adapterPortWrite(port, value);
  internal::events.portWrite.notify(port, value);
}

}  // namespace pc
