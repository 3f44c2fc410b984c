// The keyboard hook against a model of its table and its E0h prefix: first every
// byte straight into handleScanCode, then the bytes as interrupts during a real
// run, some while the intro waits for Space and the rest between frames of the
// zoom. Nothing may reach the BIOS handler, each byte gets one end of interrupt,
// only Space ends the intro and only Esc the zoom.
//
// Input: byte 0 sets how many bytes arrive between two frames (4 + byte 0 mod 29),
// byte 1 how many of the rest arrive during the intro; the rest are scan bytes.
// The real run takes the first 128 scan bytes, so it draws at most 33 frames.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/program_state.h"
#include "keyboard/keyboard_hook.h"
#include "machine/pc.h"
#include "machine/probes.h"
#include "targets/pc/vistador_program.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/support/program_texts.h"
#include "watcher/phase_watcher.h"

namespace {

// The table and prefix as the keyboard's bytes make them.
struct KeyModel {
  uint8_t down[256] = {};
  uint8_t prefix = 0;

  void feed(uint8_t byte) {
    if (byte == 0xE0) {
      prefix = 0x80;
      return;
    }
    down[(byte & 0x7F) + prefix] = (byte & 0x80) == 0;
    prefix = 0;
  }
};

std::string text(int number) { return std::to_string(number); }

void checkTable(const KeyModel& model, const char* when) {
  KeyboardHook hook;
  for (int code = 0; code < 256; ++code)
    FUZZ_CHECK(hook.isPressed(static_cast<uint8_t>(code)) == (model.down[code] != 0),
               std::string(when) + ": entry " + text(code));
  FUZZ_CHECK(extendedPrefix.load() == model.prefix, std::string(when) + ": prefix");
}

void checkHandleScanCode(const uint8_t* bytes, size_t count) {
  resetProgramState();
  KeyModel model;
  for (size_t i = 0; i < count; ++i) {
    handleScanCode(bytes[i]);
    model.feed(bytes[i]);
    checkTable(model, "handleScanCode");
  }
}

void checkRealRun(const uint8_t* data, size_t size) {
  static fuzz::Output output;
  static std::string base;
  if (base.empty()) {
    // Any picture does, a short one loads fastest: the run is about the keys.
    base = fuzz::scratchFolder() + "/keys";
    std::vector<uint8_t> picture(260, 0x11), palette(768, 0x22);
    FUZZ_CHECK(fuzz::writeFile(base + ".vga", picture.data(), picture.size()), base);
    FUZZ_CHECK(fuzz::writeFile(base + ".pal", palette.data(), palette.size()), base);
  }
  size_t perFrame = 4 + (size > 0 ? data[0] % 29 : 0);
  const uint8_t* bytes = data + std::min<size_t>(size, 2);
  size_t count = std::min<size_t>(size > 2 ? size - 2 : 0, 128);
  size_t introCount = std::min<size_t>(size > 1 ? data[1] : 0, count);

  KeyModel model;
  uint64_t delivered = 0;
  auto deliver = [&](uint8_t byte) {
    FUZZ_CHECK(pc::deliverKeyboardByte(byte), "byte " + text(byte) + " lost");
    model.feed(byte);
    ++delivered;
  };
  // Our own key comes as itself, not as the second half of a pending E0h.
  auto deliverKey = [&](uint8_t byte) {
    if (model.prefix != 0) deliver(0x00);
    deliver(byte);
  };

  output.clear();
  pc::powerOn();
  pc::setStandardOutput(output.descriptor());
  bool introSent = false, graphics = false, escSent = false;
  int lines = 0;
  uint32_t frames = 0, framesWanted = 0;
  size_t next = introCount;
  watch::PhaseWatcher watcher;
  watch::Phases phases;
  phases.introWritten = [&] { deliverKey(0x39); };  // held: the wait sees it
  phases.modeSet = [&](uint8_t mode) {
    if (mode != pc::kMode13h) return;
    graphics = true;
    // The first test for Esc comes before any frame.
    if (model.down[1]) escSent = true;
  };
  phases.frameEnded = [&](uint32_t frame) {
    frames = frame;
    FUZZ_CHECK(!escSent, "a frame after Esc went down");
    for (size_t i = 0; i < perFrame && next < count; ++i) deliver(bytes[next++]);
    if (!model.down[1] && next == count) deliverKey(0x01);
    if (model.down[1]) {
      escSent = true;
      framesWanted = frames;
    }
  };
  watcher.attach(std::move(phases));
  // The input's first bytes come in the middle of the intro, after its fifth line.
  pc::Subscription introLines = pc::onConsoleWrite([&](std::string_view chunk) {
    if (!watcher.hookInstalled() || introSent) return;
    for (char byte : chunk) lines += byte == '\n';
    if (lines >= 5) {
      introSent = true;
      for (size_t i = 0; i < introCount; ++i) deliver(bytes[i]);
    }
  });
  int status = pc::runProgram(pc_target::kVistador, {base});
  watcher.detach();
  introLines.drop();

  const std::string expected =
      test::crlf(test::introLines(base)) + "Vistador v1.0:Program terminated\r\n";
  FUZZ_CHECK(status == 0, "status " + text(status));
  FUZZ_CHECK(output.text() == expected, "output:\n" + output.text());
  FUZZ_CHECK(graphics, "the intro never ended");
  FUZZ_CHECK(frames == framesWanted, "frames " + text(static_cast<int>(frames)) + ", should be " +
                                         text(static_cast<int>(framesWanted)));
  FUZZ_CHECK(pc::probes::biosKeyboardBytes().empty(), "a key reached the BIOS");
  FUZZ_CHECK(pc::probes::keyboardInterruptsTaken() == delivered, "interrupts taken");
  FUZZ_CHECK(pc::probes::endOfInterruptsReceived() == delivered, "ends of interrupt");
  FUZZ_CHECK(pc::interruptVector(9) == pc::kBiosKeyboardHandler, "keyboard handler not back");
  FUZZ_CHECK(pc::probes::interruptsEnabled(), "interrupts left off");
  FUZZ_CHECK(pc::videoMode() == pc::kTextMode, "not in text mode");
  checkTable(model, "after the run");  // the table as done left it
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  checkHandleScanCode(data, size);
  checkRealRun(data, size);
  return 0;
}
