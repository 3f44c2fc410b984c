// Keys from another thread, as real interrupts arrive: the program runs on its own
// thread while the test's thread presses keys.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "app/program_state.h"
#include "assets/texture_buffer.h"
#include "display/view_window.h"
#include "machine/probes.h"
#include "tests/support/support.h"

namespace {

class KeysFromAnotherThreadRun : public test::ProgramTest {};

template <typename Condition>
void waitFor(Condition condition) {
  while (!condition()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST_F(KeysFromAnotherThreadRun, SpaceThenEscRunTheWholeProgram) {
  std::atomic<bool> introWritten{false};
  std::atomic<uint64_t> frames{0};
  watch::PhaseWatcher watcher;
  watcher.attach({.introWritten = [&] { introWritten = true; },
                  .frameEnded = [&](uint32_t frame) { frames = frame; }});

  std::atomic<int> status{-1};
  std::thread program([&] { status = pc::runProgram(pc_target::kVistador, {base}); });
  waitFor([&] { return introWritten.load(); });
  // A tap while the program waits is seen only if it lasts until a poll: hold it.
  ASSERT_TRUE(pc::deliverKeyboardByte(0x39));
  waitFor([&] { return frames >= 3; });
  ASSERT_TRUE(pc::deliverKeyboardByte(0xB9));
  // Keys typed during the zoom, from two threads at once.
  std::thread typist([] {
    for (int i = 0; i < 200; ++i) pc::deliverKeyboardByte(static_cast<uint8_t>(0x10 + i % 20));
  });
  for (int i = 0; i < 200; ++i) pc::deliverKeyboardByte(static_cast<uint8_t>(0x90 + i % 20));
  typist.join();
  EXPECT_EQ(status.load(), -1);  // nothing but Esc ends the zoom
  ASSERT_TRUE(pc::deliverKeyboardByte(0xE0));
  ASSERT_TRUE(pc::deliverKeyboardByte(0x01));  // E0h then 01h is not Esc
  ASSERT_TRUE(pc::deliverKeyboardByte(0x01));
  program.join();

  EXPECT_EQ(status.load(), 0);
  EXPECT_EQ(output.text(),
            test::crlf(test::introLines(base)) + "Vistador v1.0:Program terminated\r\n");
  EXPECT_EQ(pc::probes::endOfInterruptsReceived(), pc::probes::keyboardInterruptsTaken());
  EXPECT_EQ(pc::probes::keyboardInterruptsTaken(), 405u);
  EXPECT_TRUE(pc::probes::biosKeyboardBytes().empty());
  EXPECT_EQ(pc::interruptVector(9), pc::kBiosKeyboardHandler);
}

TEST_F(KeysFromAnotherThreadRun, AWaitingProgramHaltsAndWakesOnAKey) {
  std::atomic<bool> introWritten{false}, graphics{false};
  watch::PhaseWatcher watcher;
  watcher.attach({.introWritten = [&] { introWritten = true; },
                  .modeSet =
                      [&](uint8_t mode) {
                        if (mode != pc::kMode13h) return;
                        graphics = true;
                        pc::deliverKeyboardByte(0x01);  // Esc down as the zoom starts: no frame
                      }});
  std::thread program([&] { pc::runProgram(pc_target::kVistador, {base}); });
  waitFor([&] { return introWritten.load(); });
  // While the program waits for Space its processor halts until the next
  // interrupt instead of spinning a host core.
  uint64_t halts = pc::probes::processorHalts();
  waitFor([&] { return pc::probes::processorHalts() > halts + 2; });
  EXPECT_FALSE(graphics.load());
  pc::deliverKeyboardByte(0x39);
  program.join();
  EXPECT_TRUE(graphics.load());
}

TEST_F(KeysFromAnotherThreadRun, SpaceTappedBeforeTheWaitIsNotSeen) {
  int lines = 0;
  bool escTapped = false;
  pc::Subscription lineWrites = pc::onConsoleWrite([&](std::string_view) {
    ++lines;
    if (lines == 3) {  // Space and Esc tapped while the intro is written
      for (uint8_t byte : {0x39, 0xB9, 0x01, 0x81}) pc::deliverKeyboardByte(byte);
      escTapped = true;
    }
  });
  int modeSets = 0;
  pc::Subscription modeChanges = pc::onVideoMode([&](uint8_t mode) {
    ++modeSets;
    if (mode == pc::kMode13h) pc::deliverKeyboardByte(0x01);  // Esc, so the run ends after Space
  });
  // The wait is still on when the program halts for a key: press Space for real.
  std::thread presser([&] {
    while (pc::probes::keyboardInterruptsTaken() < 4) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(pc::videoMode(), pc::kTextMode);
    pc::deliverKeyboardByte(0x39);
  });
  int status = pc::runProgram(pc_target::kVistador, {base});
  presser.join();
  EXPECT_TRUE(escTapped);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(modeSets, 3);
  EXPECT_EQ(output.text(),
            test::crlf(test::introLines(base)) + "Vistador v1.0:Program terminated\r\n");
}

// A monitor reads display memory while the program's thread draws frames into it
// eight bytes to a store: each byte it reads is one that was written there.
TEST(MonitorOnAnotherThread, ReadsDisplayMemoryWhileFramesAreDrawn) {
  pc::powerOn();
  resetProgramState();
  for (int entry = 0; entry < kTextureBufferSize; ++entry)
    TextureBuffer[entry] = static_cast<uint8_t>(0x80 | (entry & 0x3F));
  pc::probes::fillVideoMemory(0x01);
  initViewSteps();
  startZoom();
  std::atomic<bool> drawing{true};
  std::atomic<int> pictures{0};
  std::thread monitor([&] {
    while (drawing.load() || pictures.load() == 0) {
      pc::GraphicsPicture picture = pc::graphicsPicture();
      for (uint8_t pixel : picture.pixels) ASSERT_TRUE(pixel == 0x01 || pixel >= 0x80);
      ++pictures;
    }
  });
  for (int frame = 0; frame < 200; ++frame) {
    renderFrame();
    advanceView();
  }
  drawing = false;
  monitor.join();
  EXPECT_GT(pictures.load(), 0);
}

}  // namespace
