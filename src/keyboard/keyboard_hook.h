// The keyboard hook: takes over the keyboard interrupt (9) and keeps a table of
// which keys are down, by scan code of set 1.
//
// Ordinary keys sit at their own scan codes (0..127); keys whose code follows an
// E0h byte sit at 128 plus their code. Every byte the keyboard sends is taken and
// none is passed on, so the system sees no key while the hook is installed.
#pragma once

#include <cstdint>

#include "platform/dos.h"
#include "platform/shared_byte.h"

// One entry per key: 1 down, 0 up.
extern SharedByte KeyStateTable[256];
// 80h after an E0h byte, for exactly the one byte that follows it.
extern SharedByte extendedPrefix;
// The handler that served interrupt 9 before init.
extern InterruptVector savedKeyboardVector;

class KeyboardHook {
 public:
  // Installs the handler, then marks every key up.
  void init();
  // Puts the saved handler back; the table keeps its last state.
  void done();
  // True while the key with this scan code is down; reads the table afresh each call.
  bool isPressed(uint8_t scanCode) const;
};

// One byte from the keyboard: E0h arms the prefix, any other byte is a make code
// (bit 7 clear) or a break code (bit 7 set) of the key it names.
void handleScanCode(uint8_t scanByte);

// The interrupt 9 handler: port 60h into handleScanCode, then end of interrupt.
void keyboardInterrupt();
