// Keys held through the wait for Space: only Space ends the intro. The program
// runs on its own thread and waits as it would on the PC, halting between polls,
// while the test's thread holds a key down and only later presses Space.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/support.h"

namespace {

TEST(IntroKeys, AKeyHeldThroughTheWaitKeepsTheIntroUntilSpace) {
  test::TempDir dir;
  std::string base = test::writeAssets(dir, test::patternPicture(), test::patternPalette());
  struct Case {
    const char* what;
    uint8_t make;
    uint32_t framesAfterSpace;  // Esc still down after Space: the zoom ends at once
  };
  const Case cases[] = {
      {"Esc, named by the intro", 0x01, 0},
      {"A", 0x1E, 3},
      {"right Ctrl, after E0h", 0x1D, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::CapturedOutput output;
    pc::powerOn();
    pc::setStandardOutput(output.descriptor());

    std::atomic<int> lines{0};
    std::atomic<bool> spaceSent{false}, graphicsBeforeSpace{false}, zoomBeforeSpace{false};
    std::atomic<bool> zoomStarted{false}, ended{false};
    std::atomic<uint32_t> frames{0};
    pc::observers().consoleWrite = [&](std::string_view) { ++lines; };
    pc::observers().videoMode = [&](uint8_t mode) {
      if (mode == 0x13 && !spaceSent) graphicsBeforeSpace = true;
    };
    pc::observers().portWrite = [&](uint16_t port, uint8_t) {
      if (port != 0x3D5) return;
      zoomStarted = true;
      if (!spaceSent) zoomBeforeSpace = true;
    };
    pc::observers().videoWatch = [&](uint16_t) {
      if (++frames == c.framesAfterSpace) pc::deliverKeyboardByte(0x01);
    };
    pc::watchVideoOffset(34879);

    int status = -1;
    std::thread program([&] {
      status = pc::runProgram({base});
      ended = true;
    });
    auto waitFor = [&](auto condition) {
      while (!condition() && !ended) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      return condition();
    };
    ASSERT_TRUE(waitFor([&] { return lines >= 13; }));
    if (c.make == 0x1D) {
      ASSERT_TRUE(pc::deliverKeyboardByte(0xE0));
    }
    ASSERT_TRUE(pc::deliverKeyboardByte(c.make));  // held: no break code follows
    // The program polls on through many halts with the key down and stays put.
    uint64_t halts = pc::processorHalts();
    EXPECT_TRUE(waitFor([&] { return pc::processorHalts() > halts + 5; }));
    EXPECT_FALSE(ended.load());
    EXPECT_EQ(pc::videoMode(), 0x02);
    spaceSent = true;
    pc::deliverKeyboardByte(0x39);
    program.join();

    EXPECT_FALSE(graphicsBeforeSpace.load());
    EXPECT_FALSE(zoomBeforeSpace.load());
    EXPECT_TRUE(zoomStarted.load());
    EXPECT_EQ(frames.load(), c.framesAfterSpace);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(output.text(),
              test::crlf(test::introLines(base)) + "Vistador v1.0:Program terminated\r\n");
    EXPECT_EQ(pc::interruptVector(9), pc::kBiosKeyboardHandler);
    pc::observers() = {};
    pc::watchVideoOffset(-1);
  }
}

}  // namespace
