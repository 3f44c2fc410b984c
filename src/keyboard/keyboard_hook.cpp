/*
 * Keeps key states current in the background: keyboardInterrupt fetches each byte, handleScanCode
 * decodes it into the shared table, and isPressed only looks there. Call init before done, which
 * restores the vector init saved.
 */
#include "keyboard/keyboard_hook.h"

#include "platform/ports.h"

SharedByte KeyStateTable[256];
SharedByte extendedPrefix;
InterruptVector savedKeyboardVector;

namespace {
constexpr uint8_t kKeyboardInterrupt = 9;
constexpr uint16_t kKeyboardData = 0x60;
constexpr uint16_t kPicCommand = 0x20;
constexpr uint8_t kEndOfInterrupt = 0x20;
constexpr uint8_t kExtendedByte = 0xE0;
constexpr uint8_t kExtendedOffset = 0x80;
constexpr uint8_t kBreakBit = 0x80;
}  // namespace

void KeyboardHook::init() {
  // Saved before the replacement, or done would reinstall this handler.
  savedKeyboardVector = getInterruptVector(kKeyboardInterrupt);
  setInterruptVector(kKeyboardInterrupt, keyboardInterrupt);
  // After the handler is in: a byte that arrives during the clear survives only if
  // the clear has already passed its entry.
  for (SharedByte& entry : KeyStateTable) entry.store(0);
}

void KeyboardHook::done() { setInterruptVector(kKeyboardInterrupt, savedKeyboardVector); }

bool KeyboardHook::isPressed(uint8_t scanCode) const { return KeyStateTable[scanCode].load() != 0; }

void handleScanCode(uint8_t scanByte) {
  // Tested before masking, which would make E0h a release of key 60h.
  if (scanByte == kExtendedByte) {
    extendedPrefix.store(kExtendedOffset);
    return;
  }
  // E0h 48h gives 48h + 80h = entry C8h; its release, E0h C8h, masks to the same entry.
  auto entry = static_cast<uint8_t>((scanByte & 0x7F) + extendedPrefix.load());
  KeyStateTable[entry].store((scanByte & kBreakBit) == 0 ? 1 : 0);
  extendedPrefix.store(0);
}

void keyboardInterrupt() {
  disableInterrupts();
  handleScanCode(inPort(kKeyboardData));
  // Without this acknowledgement no later keyboard byte gets through.
  outPort(kPicCommand, kEndOfInterrupt);
  enableInterrupts();
}
