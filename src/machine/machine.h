// How the pieces of the simulated PC reach one another.
#pragma once

#include <cstdint>
#include <string_view>

namespace pc::internal {

// The adapter: ports 3C7h-3C9h, 3D4h/3D5h, the BIOS mode set.
void resetAdapter();
void setAdapterMode(uint8_t mode);
bool adapterPortWrite(uint16_t port, uint8_t value);
bool adapterPortRead(uint16_t port, uint8_t& value);

// The text screen that standard output shows on in text mode.
void clearTextScreen();
void putTextBytes(std::string_view bytes);

// Keyboard controller, interrupt controller, vector table, interrupt flag.
void resetInterrupts();
bool interruptPortWrite(uint16_t port, uint8_t value);
bool interruptPortRead(uint16_t port, uint8_t& value);

void resetPorts();
void resetConsole();

// DOS closes the files a program left open when it ends.
void closeProgramFiles();

// Ends the running program as its user's quit (its Program::quit).
[[noreturn]] void quitProgram();

}  // namespace pc::internal
