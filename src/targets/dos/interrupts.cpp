// The program's own interrupt handlers: the entry in interrupt_entry.S calls the
// one installed last. The program installs one, the keyboard's.
#include "platform/dos.h"

extern "C" {
extern InterruptHandler vistador_interrupt_handler;
void vistador_interrupt_entry();
extern uint16_t vistador_program_segment;
}

void setInterruptVector(uint8_t number, InterruptHandler handler) {
  vistador_interrupt_handler = handler;
  setInterruptVector(
      number,
      InterruptVector{static_cast<uint16_t>(reinterpret_cast<uintptr_t>(&vistador_interrupt_entry)),
                      vistador_program_segment});
}
