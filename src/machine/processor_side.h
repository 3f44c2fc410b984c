// What the program's processor reaches in the simulated PC: its instructions for
// the I/O ports and the interrupt flag, and the services of the PC's BIOS and
// DOS. The simulated PC's implementation of the program's platform
// (targets/pc) is these calls, one for one; display memory and the keyboard's
// shared bytes are reached inline, through machine/bus.h.
#pragma once

#include <cstdint>
#include <string_view>

#include "machine/pc.h"

namespace pc {

namespace cpu {
// IN and OUT: each port goes to the device that decodes it; a port nothing
// decodes reads FFh.
uint8_t in(uint16_t port);
void out(uint16_t port, uint8_t value);
// CLI and STI.
void setInterruptFlag(bool enabled);
}  // namespace cpu

namespace bios {
// Interrupt 10h function 0.
void setVideoMode(uint8_t mode);
}  // namespace bios

namespace dos {

// The command line: the arguments after the program's name.
uint16_t argumentCount();
std::string_view argument(uint16_t index);

// Function 40h on handle 1. Returns 0 or a DOS error number (dos_errors.h).
uint16_t writeStandardOutput(std::string_view bytes);

// Functions 3Dh (read only), 42h, 3Fh and 3Eh on the program's handles. Each
// returns 0 or a DOS error number; a read that finds fewer bytes than asked
// returns kReadPastEnd.
uint16_t openRead(std::string_view name, uint16_t& handle);
uint16_t seek(uint16_t handle, uint32_t position);
uint16_t size(uint16_t handle, uint32_t& bytes);
uint16_t read(uint16_t handle, uint8_t* bytes, uint16_t count);
uint16_t close(uint16_t handle);

// Functions 35h and 25h.
FarAddress vector(uint8_t number);
void setVector(uint8_t number, FarAddress address);
// Where one of the program's own interrupt handlers lives: a far address in the
// program's code segment that the vector table can hold. The same handler gets
// the same address every time.
FarAddress handlerAddress(InterruptHandler handler);

// Function 4Ch.
[[noreturn]] void exit(uint8_t status);

}  // namespace dos
}  // namespace pc
