// The window's keys as a PC keyboard sends them.
#include "shells/window/scan_codes.h"

#include <SDL_keyboard.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Copies just the first count bytes, so what lies after them can't affect a comparison, and a key
// with no code gives an empty vector. Widening to int makes a failure print numbers rather than
// characters.
std::vector<int> bytes(const frontend::ScanBytes& scan) {
  return {scan.bytes, scan.bytes + scan.count};
}

TEST(ScanCodes, KeysSendTheirSetOneBytes) {
  struct Case {
    SDL_Scancode key;
    std::vector<int> press, release;
  };
  // A release repeats the press with 0x80 added to the code byte: A is 0x1E, then 0x9E. An 0xE0
  // prefix stays as it is, and it alone tells Up (0xE0 0x48) from keypad 8 (0x48). Pause sends
  // everything on the press and nothing on the release.
  const Case cases[] = {
      {SDL_SCANCODE_ESCAPE, {0x01}, {0x81}},
      {SDL_SCANCODE_SPACE, {0x39}, {0xB9}},
      {SDL_SCANCODE_A, {0x1E}, {0x9E}},
      {SDL_SCANCODE_Z, {0x2C}, {0xAC}},
      {SDL_SCANCODE_1, {0x02}, {0x82}},
      {SDL_SCANCODE_0, {0x0B}, {0x8B}},
      {SDL_SCANCODE_F10, {0x44}, {0xC4}},
      {SDL_SCANCODE_F12, {0x58}, {0xD8}},
      {SDL_SCANCODE_LCTRL, {0x1D}, {0x9D}},
      {SDL_SCANCODE_RCTRL, {0xE0, 0x1D}, {0xE0, 0x9D}},
      {SDL_SCANCODE_RALT, {0xE0, 0x38}, {0xE0, 0xB8}},
      {SDL_SCANCODE_UP, {0xE0, 0x48}, {0xE0, 0xC8}},
      {SDL_SCANCODE_KP_8, {0x48}, {0xC8}},
      {SDL_SCANCODE_DELETE, {0xE0, 0x53}, {0xE0, 0xD3}},
      {SDL_SCANCODE_KP_ENTER, {0xE0, 0x1C}, {0xE0, 0x9C}},
      {SDL_SCANCODE_KP_DIVIDE, {0xE0, 0x35}, {0xE0, 0xB5}},
      {SDL_SCANCODE_LGUI, {0xE0, 0x5B}, {0xE0, 0xDB}},
      {SDL_SCANCODE_APPLICATION, {0xE0, 0x5D}, {0xE0, 0xDD}},
      {SDL_SCANCODE_PAUSE, {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}, {}},
      {SDL_SCANCODE_PRINTSCREEN, {0xE0, 0x2A, 0xE0, 0x37}, {0xE0, 0xB7, 0xE0, 0xAA}},
      {SDL_SCANCODE_F13, {}, {}},  // not on a PC keyboard
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(SDL_GetScancodeName(c.key));
    EXPECT_EQ(bytes(pressBytes(c.key)), c.press);
    EXPECT_EQ(bytes(releaseBytes(c.key)), c.release);
  }
}

TEST(ScanCodes, EveryMakeCodeBelongsToOneKey) {
  std::vector<int> owner(256, -1);
  for (int key = 0; key < SDL_NUM_SCANCODES; ++key) {
    auto code = static_cast<SDL_Scancode>(key);
    if (code == SDL_SCANCODE_NONUSHASH || code == SDL_SCANCODE_PAUSE ||
        code == SDL_SCANCODE_PRINTSCREEN)
      continue;  // the ISO key beside Enter shares the backslash key's place
    frontend::ScanBytes scan = pressBytes(code);
    if (scan.count == 0) continue;
    // Prefixed codes take the upper half of the table: left Ctrl is slot 0x1D, right Ctrl 0x1D |
    // 0x80 = 0x9D. This holds for one or two bytes, so the longer Pause and Print Screen sequences
    // are skipped above.
    int slot = scan.bytes[scan.count - 1] | (scan.count == 2 ? 0x80 : 0);
    // The names are worked out only on failure, when owner[slot] holds a real key and not -1.
    EXPECT_EQ(owner[slot], -1) << SDL_GetScancodeName(code) << " and "
                               << SDL_GetScancodeName(static_cast<SDL_Scancode>(owner[slot]));
    owner[slot] = key;
    EXPECT_EQ(releaseBytes(code).bytes[scan.count - 1], scan.bytes[scan.count - 1] | 0x80);
  }
}

}  // namespace
