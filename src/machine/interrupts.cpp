// Interrupts: the vector table, the interrupt-enable flag, the keyboard
// controller's data port (60h) and the interrupt controller's end-of-interrupt
// (port 20h), and the BIOS's own keyboard handler.
//
// A keyboard byte may be delivered from any thread. Delivery takes the one
// processor lock, so interrupts never overlap, latches the byte in port 60h and
// calls the handler that vector 9 names, as the processor would between two
// instructions of the program. The program's own handlers get far addresses in
// the program's code segment when they are installed.
#include "machine/bus.h"
#include "machine/machine.h"
#include "machine/machine_shell.h"
#include "machine/pc.h"
#include "machine/processor_side.h"

namespace pc {
namespace {

constexpr uint16_t kProgramSegment = 0x1000;
constexpr uint8_t kKeyboardVector = 9;

std::atomic<uint32_t> vectorTable[256];
std::atomic<bool> interruptFlag{true};
std::atomic<uint8_t> keyboardData;
std::atomic<bool> keyboardInService;
std::atomic<uint64_t> interruptsTaken;
std::atomic<uint64_t> endOfInterrupts;
std::atomic<uint64_t> halts;

// One interrupt at a time; also guards the handler table and the BIOS buffer.
shell::RecursiveLock processorMutex;

InterruptHandler programHandlers[16];
std::vector<uint8_t> biosBytes;

uint32_t packed(FarAddress address) {
  return static_cast<uint32_t>(address.segment) << 16 | address.offset;
}

FarAddress unpacked(uint32_t word) {
  return FarAddress{static_cast<uint16_t>(word >> 16), static_cast<uint16_t>(word)};
}

// The system's handler: takes the byte, would turn make codes into characters for
// the BIOS keyboard buffer, acknowledges the interrupt.
void biosKeyboardInterrupt() {
  biosBytes.push_back(cpu::in(0x60));
  cpu::out(0x20, 0x20);
}

InterruptHandler handlerAt(FarAddress address) {
  if (address == kBiosKeyboardHandler) return biosKeyboardInterrupt;
  if (address.segment != kProgramSegment || address.offset % 16 != 0) return nullptr;
  unsigned slot = address.offset / 16;
  return slot < std::size(programHandlers) ? programHandlers[slot] : nullptr;
}

}  // namespace

FarAddress dos::handlerAddress(InterruptHandler handler) {
  shell::Hold lock(processorMutex);
  unsigned slot = 0;
  while (slot < std::size(programHandlers) && programHandlers[slot] != nullptr &&
         programHandlers[slot] != handler)
    ++slot;
  if (slot == std::size(programHandlers)) return FarAddress{0, 0};
  programHandlers[slot] = handler;
  return FarAddress{kProgramSegment, static_cast<uint16_t>(slot * 16)};
}

bool deliverKeyboardByte(uint8_t byte) {
  shell::Hold lock(processorMutex);
  // The program never runs with interrupts off for long; wait for the flag.
  while (!interruptFlag.load())
    if (!shell::letProgramRun()) return false;
  if (keyboardInService.load()) return false;
  InterruptHandler handler = handlerAt(unpacked(vectorTable[kKeyboardVector].load()));
  if (handler == nullptr) return false;

  keyboardData.store(byte);
  keyboardInService.store(true);
  ++interruptsTaken;
  interruptFlag.store(false);  // taking an interrupt clears the flag; iret restores it
  handler();
  interruptFlag.store(true);
  shell::interruptTaken();
  return true;
}

FarAddress interruptVector(uint8_t number) { return unpacked(vectorTable[number].load()); }

namespace bus {

void haltUntilInterrupt() {
  ++halts;
  shell::waitForInterrupt();
  internal::events.clockCheckIn.notify(true);
}

}  // namespace bus

namespace internal {

InterruptCounts interruptCounts() {
  return InterruptCounts{interruptsTaken.load(), endOfInterrupts.load(), halts.load()};
}

bool interruptsEnabled() { return interruptFlag.load(); }

std::vector<uint8_t> biosKeyboardBytes() {
  shell::Hold lock(processorMutex);
  return biosBytes;
}

void resetInterrupts() {
  shell::Hold lock(processorMutex);
  for (auto& vector : vectorTable) vector.store(0);
  vectorTable[kKeyboardVector].store(packed(kBiosKeyboardHandler));
  interruptFlag.store(true);
  keyboardData.store(0);
  keyboardInService.store(false);
  interruptsTaken.store(0);
  endOfInterrupts.store(0);
  halts.store(0);
  for (auto& handler : programHandlers) handler = nullptr;
  biosBytes.clear();
}

bool interruptPortWrite(uint16_t port, uint8_t value) {
  if (port != 0x20) return false;
  // 20h is the non-specific end of interrupt; the keyboard is the only interrupt
  // the machine raises.
  if (value == 0x20 && keyboardInService.exchange(false)) ++endOfInterrupts;
  return true;
}

bool interruptPortRead(uint16_t port, uint8_t& value) {
  if (port != 0x60) return false;
  value = keyboardData.load();
  return true;
}

}  // namespace internal

FarAddress dos::vector(uint8_t number) { return interruptVector(number); }

void dos::setVector(uint8_t number, FarAddress address) {
  vectorTable[number].store(packed(address));
  internal::events.vectorSet.notify(number);
}

void cpu::setInterruptFlag(bool enabled) { interruptFlag.store(enabled); }

}  // namespace pc
