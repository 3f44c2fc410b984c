/*
 * Turns a key into the scan bytes a PC keyboard sends for it and feeds them to the emulated
 * machine. A caller first finds the key by its USB HID usage or its code name, which gives a
 * KeyIndex, the key's row in one constant table. deliverKey then takes that index with the
 * direction of travel, builds the press or release bytes and offers them to the machine one by
 * one. An index without a row yields an empty sequence, so an unknown key passes through without
 * effect.
 */
#include "frontend/keyboard_keys.h"

#include "machine/pc.h"

namespace frontend {
namespace {

constexpr uint8_t kExtended = 0xE0;
// Set on a make code to give the break code: Escape is 0x01 down and 0x81 up. Make codes in the
// table must therefore stay below 0x80.
constexpr uint8_t kBreak = 0x80;
constexpr uint8_t kPrintScreenUsage = 0x46;
constexpr uint8_t kPauseUsage = 0x48;

bool sameName(const char* a, const char* b) {
  while (*a != 0 && *a == *b) ++a, ++b;
  // The loop also stops at the end of `a`, so this compares the terminators too: "F1" against
  // "F10" ends at 0 against '0' and is false.
  return *a == *b;
}

// The table's entry for `key`; null for none or an index outside the table.
const KeyboardKey* entryOf(KeyIndex key) {
  int index = static_cast<int>(key);
  return index >= 0 && index < kKeyboardKeyCount ? &kKeyboardKeys[index] : nullptr;
}

// Ordinary keys only: ControlRight with kBreak gives E0 9D, KeyA with 0 gives just 1E. Without an
// entry the count is 0.
ScanBytes keyBytes(KeyIndex key, uint8_t breakBit) {
  const KeyboardKey* entry = entryOf(key);
  if (entry == nullptr) return ScanBytes{};
  const KeyboardKey& k = *entry;
  auto byte = static_cast<uint8_t>(k.make | breakBit);
  return k.extended ? ScanBytes{2, {kExtended, byte}} : ScanBytes{1, {byte}};
}

}  // namespace

// Each row holds usage, code name, make code and whether E0 goes first. A KeyIndex is a row's
// position, so inserting or moving rows changes the index of those after it. The make codes of
// Print Screen and Pause are never sent, since pressBytes and releaseBytes answer for both before
// reaching keyBytes.
const KeyboardKey kKeyboardKeys[] = {
    // The typewriter keys, row by row.
    {0x29, "Escape", 0x01, false},
    {0x1E, "Digit1", 0x02, false},
    {0x1F, "Digit2", 0x03, false},
    {0x20, "Digit3", 0x04, false},
    {0x21, "Digit4", 0x05, false},
    {0x22, "Digit5", 0x06, false},
    {0x23, "Digit6", 0x07, false},
    {0x24, "Digit7", 0x08, false},
    {0x25, "Digit8", 0x09, false},
    {0x26, "Digit9", 0x0A, false},
    {0x27, "Digit0", 0x0B, false},
    {0x2D, "Minus", 0x0C, false},
    {0x2E, "Equal", 0x0D, false},
    {0x2A, "Backspace", 0x0E, false},
    {0x2B, "Tab", 0x0F, false},
    {0x14, "KeyQ", 0x10, false},
    {0x1A, "KeyW", 0x11, false},
    {0x08, "KeyE", 0x12, false},
    {0x15, "KeyR", 0x13, false},
    {0x17, "KeyT", 0x14, false},
    {0x1C, "KeyY", 0x15, false},
    {0x18, "KeyU", 0x16, false},
    {0x0C, "KeyI", 0x17, false},
    {0x12, "KeyO", 0x18, false},
    {0x13, "KeyP", 0x19, false},
    {0x2F, "BracketLeft", 0x1A, false},
    {0x30, "BracketRight", 0x1B, false},
    {0x28, "Enter", 0x1C, false},
    {0xE0, "ControlLeft", 0x1D, false},
    {0x04, "KeyA", 0x1E, false},
    {0x16, "KeyS", 0x1F, false},
    {0x07, "KeyD", 0x20, false},
    {0x09, "KeyF", 0x21, false},
    {0x0A, "KeyG", 0x22, false},
    {0x0B, "KeyH", 0x23, false},
    {0x0D, "KeyJ", 0x24, false},
    {0x0E, "KeyK", 0x25, false},
    {0x0F, "KeyL", 0x26, false},
    {0x33, "Semicolon", 0x27, false},
    {0x34, "Quote", 0x28, false},
    {0x35, "Backquote", 0x29, false},
    {0xE1, "ShiftLeft", 0x2A, false},
    {0x31, "Backslash", 0x2B, false},
    // The key left of Enter on an ISO keyboard sends what Backslash sends.
    {0x32, "IntlHash", 0x2B, false},
    {0x1D, "KeyZ", 0x2C, false},
    {0x1B, "KeyX", 0x2D, false},
    {0x06, "KeyC", 0x2E, false},
    {0x19, "KeyV", 0x2F, false},
    {0x05, "KeyB", 0x30, false},
    {0x11, "KeyN", 0x31, false},
    {0x10, "KeyM", 0x32, false},
    {0x36, "Comma", 0x33, false},
    {0x37, "Period", 0x34, false},
    {0x38, "Slash", 0x35, false},
    {0xE5, "ShiftRight", 0x36, false},
    {0x55, "NumpadMultiply", 0x37, false},
    {0xE2, "AltLeft", 0x38, false},
    {0x2C, "Space", 0x39, false},
    {0x39, "CapsLock", 0x3A, false},
    {0x3A, "F1", 0x3B, false},
    {0x3B, "F2", 0x3C, false},
    {0x3C, "F3", 0x3D, false},
    {0x3D, "F4", 0x3E, false},
    {0x3E, "F5", 0x3F, false},
    {0x3F, "F6", 0x40, false},
    {0x40, "F7", 0x41, false},
    {0x41, "F8", 0x42, false},
    {0x42, "F9", 0x43, false},
    {0x43, "F10", 0x44, false},
    {0x53, "NumLock", 0x45, false},
    {0x47, "ScrollLock", 0x46, false},
    {0x5F, "Numpad7", 0x47, false},
    {0x60, "Numpad8", 0x48, false},
    {0x61, "Numpad9", 0x49, false},
    {0x56, "NumpadSubtract", 0x4A, false},
    {0x5C, "Numpad4", 0x4B, false},
    {0x5D, "Numpad5", 0x4C, false},
    {0x5E, "Numpad6", 0x4D, false},
    {0x57, "NumpadAdd", 0x4E, false},
    {0x59, "Numpad1", 0x4F, false},
    {0x5A, "Numpad2", 0x50, false},
    {0x5B, "Numpad3", 0x51, false},
    {0x62, "Numpad0", 0x52, false},
    {0x63, "NumpadDecimal", 0x53, false},
    {0x64, "IntlBackslash", 0x56, false},
    {0x44, "F11", 0x57, false},
    {0x45, "F12", 0x58, false},
    // The keys that came with the enhanced keyboard, after E0h.
    {0x58, "NumpadEnter", 0x1C, true},
    {0xE4, "ControlRight", 0x1D, true},
    {0x54, "NumpadDivide", 0x35, true},
    {0xE6, "AltRight", 0x38, true},
    {0x4A, "Home", 0x47, true},
    {0x52, "ArrowUp", 0x48, true},
    {0x4B, "PageUp", 0x49, true},
    {0x50, "ArrowLeft", 0x4B, true},
    {0x4F, "ArrowRight", 0x4D, true},
    {0x4D, "End", 0x4F, true},
    {0x51, "ArrowDown", 0x50, true},
    {0x4E, "PageDown", 0x51, true},
    {0x49, "Insert", 0x52, true},
    {0x4C, "Delete", 0x53, true},
    {0xE3, "MetaLeft", 0x5B, true},
    {0xE7, "MetaRight", 0x5C, true},
    {0x65, "ContextMenu", 0x5D, true},
    // Sequences of their own (see pressBytes).
    {kPrintScreenUsage, "PrintScreen", 0x37, true},
    {kPauseUsage, "Pause", 0x45, false},
};
const int kKeyboardKeyCount = sizeof kKeyboardKeys / sizeof kKeyboardKeys[0];

KeyIndex keyWithUsage(uint16_t usage) {
  for (int key = 0; key < kKeyboardKeyCount; ++key)
    if (kKeyboardKeys[key].usage == usage) return KeyIndex{key};
  return KeyIndex::none;
}

// The match is exact, including case; `code` must be a NUL-terminated string.
KeyIndex keyWithCode(const char* code) {
  for (int key = 0; key < kKeyboardKeyCount; ++key)
    if (sameName(kKeyboardKeys[key].code, code)) return KeyIndex{key};
  return KeyIndex::none;
}

ScanBytes pressBytes(KeyIndex key) {
  // Pause sends its whole make-and-break sequence on the way down, nothing on the
  // way up; Print Screen comes with a fake left Shift.
  if (const KeyboardKey* entry = entryOf(key)) {
    // The second half repeats 1D 45 with the break bit set: 9D C5.
    if (entry->usage == kPauseUsage) return ScanBytes{6, {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}};
    if (entry->usage == kPrintScreenUsage) return ScanBytes{4, {0xE0, 0x2A, 0xE0, 0x37}};
  }
  return keyBytes(key, 0);
}

ScanBytes releaseBytes(KeyIndex key) {
  if (const KeyboardKey* entry = entryOf(key)) {
    // The press has already sent the break codes.
    if (entry->usage == kPauseUsage) return ScanBytes{};
    // The press undone in reverse order: first the key (37 becomes B7), then the fake Shift (2A
    // becomes AA).
    if (entry->usage == kPrintScreenUsage) return ScanBytes{4, {0xE0, 0xB7, 0xE0, 0xAA}};
  }
  return keyBytes(key, kBreak);
}

// Returns the bytes the machine accepted, in sending order, which may be fewer than the key's full
// sequence.
ScanBytes deliverKey(KeyIndex key, bool down) {
  const ScanBytes scan = down ? pressBytes(key) : releaseBytes(key);
  ScanBytes taken{};
  // A refused byte is left out and the rest are still offered; `taken` closes the gap because its
  // count moves only on acceptance.
  for (uint8_t i = 0; i < scan.count; ++i)
    if (pc::deliverKeyboardByte(scan.bytes[i])) taken.bytes[taken.count++] = scan.bytes[i];
  return taken;
}

}  // namespace frontend
