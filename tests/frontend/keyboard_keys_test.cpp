// The keyboard's table of keys by position, as the window and the page find them.
#include "frontend/keyboard_keys.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "machine/probes.h"

namespace {

std::vector<int> bytes(const frontend::ScanBytes& scan) {
  return {scan.bytes, scan.bytes + scan.count};
}

TEST(KeyboardKeys, BrowserPlacesSendTheirSetOneBytes) {
  struct Case {
    const char* code;
    std::vector<int> press, release;
  };
  const Case cases[] = {
      {"Space", {0x39}, {0xB9}},
      {"Escape", {0x01}, {0x81}},
      {"KeyQ", {0x10}, {0x90}},
      {"ArrowUp", {0xE0, 0x48}, {0xE0, 0xC8}},
      {"NumpadEnter", {0xE0, 0x1C}, {0xE0, 0x9C}},
      {"Numpad8", {0x48}, {0xC8}},
      {"IntlBackslash", {0x56}, {0xD6}},
      {"ContextMenu", {0xE0, 0x5D}, {0xE0, 0xDD}},
      {"Pause", {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}, {}},
      {"Lang1", {}, {}},  // not on a PC keyboard
      {"", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    frontend::KeyIndex key = frontend::keyWithCode(c.code);
    EXPECT_EQ(bytes(frontend::pressBytes(key)), c.press);
    EXPECT_EQ(bytes(frontend::releaseBytes(key)), c.release);
  }
}

// The window finds a key by its USB usage and the page by its place's name: each
// names one key, and both find the same key.
TEST(KeyboardKeys, UsagesAndPlaceNamesAreOneKeyEach) {
  std::set<int> usages;
  std::set<std::string> codes;
  for (int key = 0; key < frontend::kKeyboardKeyCount; ++key) {
    const frontend::KeyboardKey& k = frontend::kKeyboardKeys[key];
    SCOPED_TRACE(k.code);
    EXPECT_TRUE(usages.insert(k.usage).second);
    EXPECT_TRUE(codes.insert(k.code).second);
    EXPECT_EQ(frontend::keyWithUsage(k.usage), frontend::KeyIndex{key});
    EXPECT_EQ(frontend::keyWithCode(k.code), frontend::KeyIndex{key});
  }
}

// A number that is no key of the table (what frontend::keyWithUsage and frontend::keyWithCode give
// for a key the PC lacks, or anything past either end) sends nothing.
TEST(KeyboardKeys, NumbersOutsideTheTableSendNothing) {
  for (int key : {-1, -2, frontend::kKeyboardKeyCount, frontend::kKeyboardKeyCount + 1, 1 << 20}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(bytes(frontend::pressBytes(frontend::KeyIndex{key})), std::vector<int>{});
    EXPECT_EQ(bytes(frontend::releaseBytes(frontend::KeyIndex{key})), std::vector<int>{});
  }
  // Every usage and name the table does not hold finds no key.
  std::set<int> usages;
  for (int key = 0; key < frontend::kKeyboardKeyCount; ++key)
    usages.insert(frontend::kKeyboardKeys[key].usage);
  for (int usage = 0; usage <= 0x100; ++usage) {
    if (usages.count(usage) == 0) {
      ASSERT_EQ(frontend::keyWithUsage(static_cast<uint16_t>(usage)), frontend::KeyIndex::none)
          << usage;
    }
  }
  ASSERT_EQ(frontend::keyWithUsage(0xFFFF), frontend::KeyIndex::none);
  for (const char* code : {"Lang1", "F13", "Key", "KeyAA", "escape"})
    EXPECT_EQ(frontend::keyWithCode(code), frontend::KeyIndex::none) << code;
}

// A key's bytes go through the keyboard interrupt one by one: at power-on the
// BIOS's handler takes each.
TEST(KeyboardKeys, AKeyIsDeliveredThroughTheKeyboardInterrupt) {
  struct Case {
    const char* code;
    bool down;
    std::vector<uint8_t> taken;
  };
  const Case cases[] = {
      {"KeyA", true, {0x1E}},
      {"KeyA", false, {0x9E}},
      {"ArrowUp", true, {0xE0, 0x48}},
      {"PrintScreen", false, {0xE0, 0xB7, 0xE0, 0xAA}},
      {"Pause", true, {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}},
      {"Pause", false, {}},
      {"Lang1", true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + (c.down ? " down" : " up"));
    pc::powerOn();
    frontend::deliverKey(frontend::keyWithCode(c.code), c.down);
    EXPECT_EQ(pc::probes::biosKeyboardBytes(), c.taken);
    EXPECT_EQ(pc::probes::keyboardInterruptsTaken(), c.taken.size());
  }
}

}  // namespace
