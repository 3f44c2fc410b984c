// The PC keyboard's keys by their place on a modern keyboard, and what each sends
// in scan code set 1 through the simulated PC's keyboard interrupt. A key is
// found by its USB usage (as the window's scancodes number keys) or by the name a
// browser gives its place (KeyboardEvent.code).
#pragma once

#include <cstdint>

namespace frontend {

struct ScanBytes {
  uint8_t count;
  uint8_t bytes[6];
};

struct KeyboardKey {
  uint8_t usage;     // USB HID keyboard page usage
  const char* code;  // the browser's name of the place
  uint8_t make;      // make code
  bool extended;     // sent after E0h
};

// The keys a PC keyboard has; a key not in it sends nothing.
extern const KeyboardKey kKeyboardKeys[];
extern const int kKeyboardKeyCount;

// A key's place in kKeyboardKeys; none for a key the PC does not have.
enum class KeyIndex : int { none = -1 };

// The key at this USB usage (SDL's scancodes are these) or of this place name.
KeyIndex keyWithUsage(uint16_t usage);
KeyIndex keyWithCode(const char* code);

// What the key sends when it goes down (also for each repeat of a held key) and
// when it comes up; nothing for none or an index outside the table.
ScanBytes pressBytes(KeyIndex key);
ScanBytes releaseBytes(KeyIndex key);

// A key of the window's or the page's keyboard went down (`down`, also a repeat)
// or up: its bytes go through the keyboard interrupt one by one
// (pc::deliverKeyboardByte), each lost byte lost as on the PC. Returns the bytes
// the interrupt took, in order.
ScanBytes deliverKey(KeyIndex key, bool down);

}  // namespace frontend
