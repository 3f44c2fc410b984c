// The keyboard hook: the scan-code table, the prefix, and the interrupt frame.
#include <gtest/gtest.h>

#include <map>

#include "app/program_state.h"
#include "keyboard/keyboard_hook.h"
#include "machine/probes.h"
#include "tests/support/support.h"

namespace {

// Gives each test a powered-on machine and a cleared key table. The table and extendedPrefix live
// outside any hook object, so without the reset keys would carry over from test to test.
class Keyboard : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::powerOn();
    resetProgramState();
  }

  static std::map<int, int> downKeys() {
    std::map<int, int> down;
    // A new hook object reads the same shared table as any other, so this helper needs none passed
    // in. Codes that are up get no entry, and an empty map means nothing is down.
    KeyboardHook hook;
    for (int code = 0; code < 256; ++code)
      if (hook.isPressed(static_cast<uint8_t>(code))) down[code] = 1;
    return down;
  }
};

TEST_F(Keyboard, ByteSequencesSetAndClearTheirEntries) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    std::vector<int> down;
    uint8_t prefixAfter;
  };
  // A byte's low seven bits choose the entry, a pending E0h adds 80h to it, and bit 7 of the byte
  // means release. So E0h 1Dh sets entry 9Dh and E0h 9Dh clears the same entry.
  const Case cases[] = {
      {"Space down", {0x39}, {0x39}, 0},
      {"Space down and up", {0x39, 0xB9}, {}, 0},
      {"both Shifts, left released", {0x2A, 0x36, 0xAA}, {0x36}, 0},
      {"right Ctrl is not left Ctrl", {0x1D, 0xE0, 0x1D}, {0x1D, 0x9D}, 0},
      {"right Ctrl up", {0xE0, 0x1D, 0xE0, 0x9D}, {}, 0},
      {"arrows and keypad keys are distinct",
       {0xE0, 0x48, 0xE0, 0x50, 0xE0, 0x4B, 0xE0, 0x4D, 0x48, 0x50, 0x4B, 0x4D},
       {0x48, 0x4B, 0x4D, 0x50, 0xC8, 0xCB, 0xCD, 0xD0},
       0},
      {"fake shifts sit in the upper half", {0x2A, 0xE0, 0x2A, 0xE0, 0x36}, {0x2A, 0xAA, 0xB6}, 0},
      {"fake shifts released", {0xE0, 0x2A, 0xE0, 0xAA, 0xE0, 0x36, 0xE0, 0xB6}, {}, 0},
      {"a second E0h changes nothing", {0xE0, 0xE0, 0x1D}, {0x9D}, 0},
      {"Pause ends with nothing down", {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}, {}, 0},
      {"Pause half way", {0xE1, 0x1D, 0x45}, {0x1D, 0x45}, 0},
      {"E1h after E0h is a break of entry E1h", {0xE0, 0x61, 0xE0, 0xE1}, {}, 0},
      {"00h and 00h after E0h", {0x00, 0xE0, 0x00}, {0x00, 0x80}, 0},
      {"FFh clears entry 7Fh", {0x7F, 0xFF}, {}, 0},
      {"FFh after E0h clears entry FFh", {0x7F, 0xE0, 0x7F, 0xE0, 0xFF}, {0x7F}, 0},
      {"a lone E0h stays pending", {0x39, 0xE0}, {0x39}, 0x80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // SetUp runs once for the whole test, so each case has to clear the keys and prefix left by
    // the one before it.
    resetProgramState();
    for (uint8_t byte : c.bytes) handleScanCode(byte);
    std::map<int, int> expected;
    for (int code : c.down) expected[code] = 1;
    // Comparing whole maps also catches an entry set by mistake, not just a missing one.
    EXPECT_EQ(downKeys(), expected);
    EXPECT_EQ(extendedPrefix.load(), c.prefixAfter);
  }
}

TEST_F(Keyboard, InitInstallsClearsAndDoneRestores) {
  pc::probes::PortLog ports;
  KeyboardHook hook;
  EXPECT_TRUE(downKeys().empty());  // before init
  handleScanCode(0x39);
  handleScanCode(0xE0);  // a prefix left pending survives init and done
  hook.init();
  EXPECT_TRUE(downKeys().empty());
  EXPECT_EQ(extendedPrefix.load(), 0x80);
  EXPECT_EQ(savedKeyboardVector.segment, pc::kBiosKeyboardHandler.segment);
  EXPECT_EQ(savedKeyboardVector.offset, pc::kBiosKeyboardHandler.offset);
  EXPECT_FALSE(pc::interruptVector(9) == pc::kBiosKeyboardHandler);

  // Each byte through the interrupt: port 60h in, end of interrupt out.
  ASSERT_TRUE(pc::deliverKeyboardByte(0x1C));
  EXPECT_TRUE(hook.isPressed(0x9C));  // after the pending E0h: keypad Enter
  ASSERT_TRUE(pc::deliverKeyboardByte(0x01));
  // The entry is 01h and not 81h, which shows that the prefix was used up by the byte before.
  EXPECT_TRUE(hook.isPressed(0x01));
  // Two bytes were delivered, so there are two writes of 20h to port 20h, one for each interrupt.
  EXPECT_EQ(ports.writes(), (std::vector<pc::probes::PortWrite>{{0x20, 0x20}, {0x20, 0x20}}));
  EXPECT_TRUE(pc::probes::interruptsEnabled());
  EXPECT_TRUE(pc::probes::biosKeyboardBytes().empty());

  hook.done();
  EXPECT_EQ(pc::interruptVector(9), pc::kBiosKeyboardHandler);
  // The table answers as it stood; new bytes go to the system.
  ASSERT_TRUE(pc::deliverKeyboardByte(0x81));
  // Had the hook still taken the byte, 81h would have released entry 01h.
  EXPECT_TRUE(hook.isPressed(0x01));
  EXPECT_EQ(pc::probes::biosKeyboardBytes(), std::vector<uint8_t>{0x81});
  hook.done();  // a second done puts the same handler back
  EXPECT_EQ(pc::interruptVector(9), pc::kBiosKeyboardHandler);
}

}  // namespace
