// The null target: the smallest implementation of the program's platform, with
// no screen, no disk and no console. A model for a new port: each operation does
// the least that lets the program run from its start to its closing line.
//
// Its command line is one base name; every file it opens holds a picture's worth
// of zeros; standard output goes nowhere; the BIOS mode set and the ports do
// nothing but latch the keyboard's byte for port 60h.
#include <cstdlib>

#include "platform/bios_video.h"
#include "platform/dos.h"
#include "platform/ports.h"

namespace {

constexpr char kBaseName[] = "null";
constexpr uint32_t kFileSize = 16388;  // a picture file: header and 128 x 128 bytes

InterruptHandler keyboardHandler;
uint8_t keyboardByte;

}  // namespace

void setVideoMode(uint8_t) {}

uint8_t inPort(uint16_t port) { return port == 0x60 ? keyboardByte : 0xFF; }
void outPort(uint16_t, uint8_t) {}
void disableInterrupts() {}
void enableInterrupts() {}

uint16_t argumentCount() { return 1; }
uint8_t argumentText(uint16_t, char* text) {
  for (uint8_t i = 0; i < sizeof kBaseName - 1; ++i) text[i] = kBaseName[i];
  return sizeof kBaseName - 1;
}

uint16_t writeStandardOutput(const char*, uint16_t) { return 0; }

uint16_t fileOpenRead(const char*, uint8_t, FileHandle& handle) {
  handle = 5;
  return 0;
}
uint16_t fileSeek(FileHandle, uint32_t) { return 0; }
uint16_t fileSize(FileHandle, uint32_t& size) {
  size = kFileSize;
  return 0;
}
uint16_t fileRead(FileHandle, uint8_t* bytes, uint16_t count) {
  for (uint16_t i = 0; i < count; ++i) bytes[i] = 0;
  return 0;
}
uint16_t fileClose(FileHandle) { return 0; }

InterruptVector getInterruptVector(uint8_t) { return InterruptVector{0, 0}; }
void setInterruptVector(uint8_t number, InterruptVector) {
  if (number == 9) keyboardHandler = nullptr;  // the saved vector back: no handler
}
void setInterruptVector(uint8_t number, InterruptHandler handler) {
  if (number == 9) keyboardHandler = handler;
}

CodePlace failurePlace(uint32_t site, const void*) {
  return CodePlace{static_cast<uint16_t>(site >> 16), static_cast<uint16_t>(site)};
}

void exitProgram(uint8_t status) { std::_Exit(status); }

// The null keyboard: Space at the program's first poll, which ends the intro,
// and Esc a few polls into the zoom, which polls once a frame. The handler's own
// loads are no polls of the program's.
void nullKeyboardPoll() {
  constexpr uint32_t kEscAtPoll = 4;
  static uint32_t polls;
  static bool inHandler;
  if (keyboardHandler == nullptr || inHandler) return;
  ++polls;
  if (polls != 1 && polls != kEscAtPoll) return;
  keyboardByte = polls == 1 ? 0x39 : 0x01;
  inHandler = true;
  keyboardHandler();
  inHandler = false;
}
