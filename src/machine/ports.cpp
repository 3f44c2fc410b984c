// Port I/O: each port goes to the device that decodes it; every write is logged.
#include "platform/ports.h"

#include "machine.h"
#include "machine_shell.h"
#include "pc.h"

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
}  // namespace pc

uint8_t inPort(uint16_t port) {
  uint8_t value = 0xFF;  // nothing decodes the port: the bus floats high
  if (!pc::internal::interruptPortRead(port, value)) pc::internal::adapterPortRead(port, value);
  return value;
}

void outPort(uint16_t port, uint8_t value) {
  {
    pc::shell::Hold lock(pc::logMutex);
    if (pc::log.size() < pc::kPortLogLimit) pc::log.push_back(pc::PortWrite{port, value});
  }
  if (!pc::internal::interruptPortWrite(port, value)) pc::internal::adapterPortWrite(port, value);
  if (auto& observer = pc::observers().portWrite) observer(port, value);
}
