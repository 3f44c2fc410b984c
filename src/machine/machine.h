// How the pieces of the simulated PC reach one another.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "machine/event_list.h"

namespace pc::internal {

// The events of pc.h, each with its subscribers; the writes to watched display
// memory offsets are bus::videoWatchHit's.
struct Events {
  EventList<std::string_view> consoleWrite;
  EventList<uint8_t> videoMode;
  EventList<uint16_t, uint8_t> portWrite;
  EventList<uint8_t> vectorSet;
  EventList<bool> clockCheckIn;
};
extern Events events;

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

// What the probes (machine/probes.h) report of the interrupt side since power-on.
struct InterruptCounts {
  uint64_t keyboardInterrupts;
  uint64_t endsOfInterrupt;
  uint64_t halts;
};
InterruptCounts interruptCounts();
bool interruptsEnabled();
std::vector<uint8_t> biosKeyboardBytes();

void resetConsole();

// DOS closes the files a program left open when it ends.
void closeProgramFiles();

// Ends the running program as its user's quit (its Program::quit).
[[noreturn]] void quitProgram();

}  // namespace pc::internal
