// The processor's port instructions and interrupt flag.
#include "platform/ports.h"

uint8_t inPort(uint16_t port) {
  uint8_t value = 0;
  asm volatile("inb %%dx, %%al" : "=a"(value) : "d"(port));
  return value;
}

void outPort(uint16_t port, uint8_t value) {
  asm volatile("outb %%al, %%dx" : : "a"(value), "d"(port) : "memory");
}

// The "memory" clobber keeps the compiler from moving memory accesses across cli, so those written
// after it stay after it.
void disableInterrupts() { asm volatile("cli" : : : "memory"); }
void enableInterrupts() { asm volatile("sti" : : : "memory"); }
