// Keys held through the wait for Space: only Space ends the intro. The program
// runs on its own thread and waits as it would on the PC, halting between polls,
// while the test's thread holds a key down and only later presses Space.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "machine/probes.h"
#include "tests/support/support.h"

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

    std::atomic<bool> introWritten{false}, spaceSent{false}, graphicsBeforeSpace{false};
    std::atomic<bool> zoomBeforeSpace{false}, zoomStarted{false}, ended{false};
    std::atomic<uint32_t> frames{0};
    // Any CRT controller write before Space is a zoom started too early, in
    // whatever mode.
    pc::Subscription crtcWrites = pc::onPortWrite([&](uint16_t port, uint8_t) {
      if (port == pc::kCrtcDataPort && !spaceSent) zoomBeforeSpace = true;
    });
    watch::PhaseWatcher watcher;
    watch::Phases phases;
    phases.introWritten = [&] { introWritten = true; };
    phases.modeSet = [&](uint8_t mode) {
      if (mode == pc::kMode13h && !spaceSent) graphicsBeforeSpace = true;
    };
    phases.zoomStarted = [&] { zoomStarted = true; };
    phases.frameEnded = [&](uint32_t frame) {
      frames = frame;
      if (frame == c.framesAfterSpace) pc::deliverKeyboardByte(0x01);
    };
    watcher.attach(std::move(phases));

    int status = -1;
    std::thread program([&] {
      status = pc::runProgram(pc_target::kVistador, {base});
      ended = true;
    });
    auto waitFor = [&](auto condition) {
      while (!condition() && !ended) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      return condition();
    };
    ASSERT_TRUE(waitFor([&] { return introWritten.load(); }));
    if (c.make == 0x1D) {
      ASSERT_TRUE(pc::deliverKeyboardByte(0xE0));
    }
    ASSERT_TRUE(pc::deliverKeyboardByte(c.make));  // held: no break code follows
    // The program polls on through many halts with the key down and stays put.
    uint64_t halts = pc::probes::processorHalts();
    EXPECT_TRUE(waitFor([&] { return pc::probes::processorHalts() > halts + 5; }));
    EXPECT_FALSE(ended.load());
    EXPECT_EQ(pc::videoMode(), pc::kTextMode);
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
  }
}

}  // namespace
