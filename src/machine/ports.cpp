// Port I/O: each port goes to the device that decodes it; every write is logged.
#include "machine/machine.h"
#include "machine/machine_shell.h"
#include "machine/pc.h"
#include "machine/processor_side.h"

namespace pc {
namespace {

constexpr size_t kPortLogLimit = 1'000'000;

shell::Lock logMutex;
std::vector<PortWrite> log;

}  // namespace

std::vector<PortWrite> portWrites() {
  shell::Hold lock(logMutex);
  return log;
}

namespace internal {
void resetPorts() {
  shell::Hold lock(logMutex);
  log.clear();
}
}  // namespace internal

uint8_t cpu::in(uint16_t port) {
  uint8_t value = 0xFF;  // nothing decodes the port: the bus floats high
  if (!internal::interruptPortRead(port, value)) internal::adapterPortRead(port, value);
  return value;
}

void cpu::out(uint16_t port, uint8_t value) {
  {
    shell::Hold lock(logMutex);
    if (log.size() < kPortLogLimit) log.push_back(PortWrite{port, value});
  }
  if (!internal::interruptPortWrite(port, value)) internal::adapterPortWrite(port, value);
  if (auto& observer = observers().portWrite) observer(port, value);
}

}  // namespace pc
