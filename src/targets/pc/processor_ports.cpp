// The program's port instructions and interrupt flag on the simulated PC.
#include "machine/processor_side.h"
#include "platform/ports.h"

uint8_t inPort(uint16_t port) { return pc::cpu::in(port); }
void outPort(uint16_t port, uint8_t value) { pc::cpu::out(port, value); }

void disableInterrupts() { pc::cpu::setInterruptFlag(false); }
void enableInterrupts() { pc::cpu::setInterruptFlag(true); }
