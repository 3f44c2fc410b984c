// The program's paths from start to end: console bytes, exit status, and the state
// the machine is left in.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <thread>

#include "machine/probes.h"
#include "tests/support/support.h"

namespace {

// Runs the whole program on the simulated machine and checks what it leaves behind: console bytes,
// exit status, port writes, the text screen and the keyboard vector. Most tests write asset files
// into a temporary directory, run through a helper, then compare the result with text built from
// the same small message functions. Tests that need an event at an exact moment call
// pc::runProgram themselves, with subscriptions set up beforehand that press keys, sample colours
// or delete a file while the program runs. Machine state is global and is read after a run, so
// those checks must come before the next run starts.
class FlowRun : public test::ProgramTest {};

using test::Bytes;
using test::crlf;

const std::string kUsage = crlf({"Usage:vistador [vga filename]", "For Example: vistador jupiter"});

std::string imageMissing(const std::string& base) {
  return crlf({"Error:", "Image file:" + base + ".vga", "File Not Found!"});
}

std::string paletteMissing(const std::string& base) {
  return crlf({"Error:", "Palette file:" + base + ".pal", "File Not Found!"});
}

const std::string kClosing = crlf({"Vistador v1.0:Program terminated"});

// Looks at the machine as the latest run left it: text mode 2, interrupt 9 back at the system's
// handler, and interrupts on. Fatal stops have to meet this too, not only normal endings.
void expectMachineGivenBack() {
  EXPECT_EQ(pc::videoMode(), 0x02);
  EXPECT_EQ(pc::interruptVector(9), pc::kBiosKeyboardHandler);
  EXPECT_TRUE(pc::probes::interruptsEnabled());
}

TEST(Flow, PathsThatEndBeforeTheIntro) {
  test::TempDir dir;
  std::string both = test::writeAssets(dir, test::patternPicture(), test::patternPalette(), "both");
  // dir.write gives the full path with its extension; cutting it to the length of the path without
  // one leaves the base name the program expects as its argument.
  std::string onlyImage =
      dir.write("image.vga", test::patternPicture()).substr(0, dir.file("image").size());
  std::string onlyPalette =
      dir.write("pal.pal", test::patternPalette()).substr(0, dir.file("pal").size());
  // The palette beside this folder is a real one, so the message about the picture can only come
  // from the folder being refused as a file.
  std::filesystem::create_directory(dir.file("folder.vga"));
  dir.write("folder.pal", test::patternPalette());
  // The space after \x01 also ends the hex escape; a letter a to f there would be read as another
  // digit. Only the picture is written under this name, so the run gets as far as the palette
  // message.
  std::string odd = dir.file("with space \xC3\xA9\x01 and more");
  dir.write("with space \xC3\xA9\x01 and more.vga", test::patternPicture());

  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::string output;
  };
  const Case cases[] = {
      {"no argument", {}, kUsage},
      {"both files missing", {dir.file("none")}, imageMissing(dir.file("none"))},
      {"palette only", {onlyPalette}, imageMissing(onlyPalette)},
      {"image only", {onlyImage}, paletteMissing(onlyImage)},
      {"a folder named like the picture", {dir.file("folder")}, imageMissing(dir.file("folder"))},
      {"an empty first argument", {""}, imageMissing("")},
      {"only the first of several arguments",
       {dir.file("none"), both},
       imageMissing(dir.file("none"))},
      {"spaces, non-ASCII and control bytes echoed as typed", {odd}, paletteMissing(odd)},
      {"a path that does not exist", {"/no/such/folder/pic"}, imageMissing("/no/such/folder/pic")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pc::probes::PortLog ports;
    test::RunResult run = test::runPlain(c.arguments);
    EXPECT_EQ(run.output, c.output);
    EXPECT_EQ(run.status, 0);
    expectMachineGivenBack();
    // These runs end before the palette or the CRT controller is touched, and no key is pressed,
    // so not even an end-of-interrupt is logged.
    EXPECT_TRUE(ports.writes().empty());
    // The same lines stand at the top of the cleared text screen.
    pc::TextPicture screen = pc::textPicture();
    EXPECT_EQ(screen.row(0), c.output.substr(0, c.output.find('\r')));
  }
}

TEST(Flow, NormalRunWritesIntroThenClosingLineOnAClearedScreen) {
  test::TempDir dir;
  std::string base = test::writeAssets(dir, test::patternPicture(), test::patternPalette());
  pc::probes::PortLog ports;
  test::RunResult run = test::runZoom({base}, 5);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, crlf(test::introLines(base)) + kClosing);
  EXPECT_EQ(run.framesDrawn, 5u);
  expectMachineGivenBack();
  pc::TextPicture screen = pc::textPicture();
  EXPECT_EQ(screen.row(0), "Vistador v1.0:Program terminated");
  for (int row = 1; row < pc::TextPicture::kRows; ++row) EXPECT_EQ(screen.row(row), "");

  // Ports in order: the palette, then the CRT controller at the zoom start; the
  // keyboard interrupts only end-of-interrupt.
  std::vector<pc::probes::PortWrite> expected;
  // Each palette entry costs four writes, its index to 0x3C7 and then three levels to 0x3C9, which
  // makes 1024 before the two CRT controller writes.
  for (int v = 0; v < 256; ++v) {
    expected.push_back({0x3C7, static_cast<uint8_t>(v)});
    for (int c = 0; c < 3; ++c) expected.push_back({0x3C9, test::patternPalette()[v * 3 + c]});
  }
  expected.push_back({0x3D4, 0x09});
  expected.push_back({0x3D5, 0x03});
  std::vector<pc::probes::PortWrite> display;
  // Key interrupts can fall between display writes, so their writes to port 0x20 are taken out
  // first; what remains must match in exact order.
  for (const pc::probes::PortWrite& write : ports.writes()) {
    if (write.port == 0x20)
      EXPECT_EQ(write.value, 0x20);
    else
      display.push_back(write);
  }
  EXPECT_EQ(display, expected);
  EXPECT_EQ(pc::probes::endOfInterruptsReceived(), pc::probes::keyboardInterruptsTaken());
  // Space and Esc went to the hook; only the Esc release, after the hook was
  // removed, reached the system's handler.
  EXPECT_EQ(pc::probes::biosKeyboardBytes(), Bytes{0x81});
}

TEST(Flow, BaseNamesLongerThanSeventyNineCharactersFindTheirFiles) {
  test::TempDir dir;
  // Padding by the directory's own length gives a path of about 100 characters wherever the
  // temporary directory lies. The assertion below confirms that it passes 79.
  std::string name(100 - dir.path().size(), 'n');
  std::string base = test::writeAssets(dir, test::patternPicture(), test::patternPalette(), name);
  ASSERT_GT(base.size(), 79u);
  test::RunResult run = test::runZoom({base}, 1);
  EXPECT_EQ(run.output, crlf(test::introLines(base)) + kClosing);
}

TEST(Flow, ArgumentIsCutTo255Bytes) {
  // A 255-byte base name leaves no room for the extension: both asset names are
  // the base name itself, so one file serves as picture and palette.
  test::TempDir dir;
  std::string base = dir.file("");
  // Fills the path to exactly 255 bytes, so the "-cut-off" added at the run lies wholly beyond the
  // limit and must not show up in the intro.
  base += std::string(255 - base.size(), 'x');
  test::Bytes file = test::patternPicture();
  dir.write(base.substr(dir.path().size() + 1), file);
  pc::probes::PortLog ports;
  test::RunResult run = test::runZoom({base + "-cut-off"}, 1);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, crlf(test::introLines(base)) + kClosing);
  // The palette came from the picture file's first 768 bytes.
  std::vector<pc::probes::PortWrite> writes = ports.writes();
  auto firstLevel = std::find_if(writes.begin(), writes.end(),
                                 [](const pc::probes::PortWrite& w) { return w.port == 0x3C9; });
  ASSERT_NE(firstLevel, writes.end());
  EXPECT_EQ(firstLevel->value, file[0]);
}

TEST_F(FlowRun, EscHeldWhenSpaceGoesDownEndsWithoutAFrame) {
  int lines = 0;
  // Counts console writes to time the keys: Esc goes down at the fifth and Space at the
  // thirteenth. No break code (0x81) is sent for Esc, so it still counts as held when the zoom
  // begins.
  pc::Subscription lineWrites = pc::onConsoleWrite([&](std::string_view) {
    // Esc down during the intro and kept down, then Space.
    if (++lines == 5) pc::deliverKeyboardByte(0x01);
    if (lines == 13) pc::deliverKeyboardByte(0x39);
  });
  bool zoomStarted = false;
  pc::Subscription crtcWrites =
      pc::onPortWrite([&](uint16_t port, uint8_t) { zoomStarted |= port == 0x3D5; });
  // A non-zero fill makes the later zero at 65215 mean something: that offset is the first a frame
  // writes, so it shows both the clearing and the absence of a frame.
  pc::probes::fillVideoMemory(0x5A);
  int status = pc::runProgram(pc_target::kVistador, {base});
  EXPECT_EQ(status, 0);
  EXPECT_EQ(output.text(), crlf(test::introLines(base)) + kClosing);
  EXPECT_TRUE(zoomStarted);
  // Mode 13h cleared display memory and the preview was drawn; no frame followed.
  EXPECT_EQ(pc::probes::videoByte(65215), 0);
  // Screen pixel (1, 1) shows picture row 1, column 0: pixel byte 128, found after the 4 header
  // bytes and stored one higher.
  EXPECT_EQ(pc::probes::videoByte(1 * 320 + 1),
            static_cast<uint8_t>(test::patternPicture()[4 + 128] + 1));
  expectMachineGivenBack();
}

// `report` has no line ending: crlf adds it for the console comparison, and the bare text is
// compared with the top screen row.
struct FatalCase {
  const char* what;
  Bytes picture;
  Bytes palette;
  std::string report;
  int status;
};

// The address in the report tells the loaders apart: 0002 for the picture, 0003 for the palette. A
// picture needs its 4 header bytes and a palette all 768, so 3 and 767 are each one byte short.
TEST(Flow, LoadFailuresStopOnTheTextScreenWithTheErrorNumber) {
  Bytes palette767 = test::patternPalette();
  palette767.pop_back();
  const FatalCase cases[] = {
      {"empty picture", {}, test::patternPalette(), "Runtime error 100 at 0002:0050.", 100},
      {"3-byte picture", {1, 2, 3}, test::patternPalette(), "Runtime error 100 at 0002:0050.", 100},
      {"empty palette", test::patternPicture(), {}, "Runtime error 100 at 0003:0050.", 100},
      {"767-byte palette", test::patternPicture(), palette767, "Runtime error 100 at 0003:0050.",
       100},
  };
  for (const FatalCase& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    std::string base = test::writeAssets(dir, c.picture, c.palette);
    test::RunResult run = test::runZoom({base});
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.output, crlf(test::introLines(base)) + crlf({c.report}));
    EXPECT_EQ(run.framesDrawn, 0u);
    expectMachineGivenBack();
    // The report stands in row 0 although the console output holds the intro before it, so the
    // screen was cleared in between.
    EXPECT_EQ(pc::textPicture().row(0), c.report);
  }
}

// Entry v lands in register v + 1, so entry 255 wraps round to register 0. The dropped byte is
// that entry's blue level, and without a third level the register is not loaded.
TEST_F(FlowRun, ShortPaletteLeavesRegisterZeroAsItWas) {
  Bytes palette = test::patternPalette();
  palette.pop_back();
  dir.write("pic.pal", palette);
  // The colours as the last palette write left them, before the stop resets them.
  pc::Colour registerZero{}, registerFifty{}, registerLast{};
  pc::Subscription paletteWrites = pc::onPortWrite([&](uint16_t, uint8_t) {
    registerZero = pc::colourRegister(0);
    registerFifty = pc::colourRegister(50);
    registerLast = pc::colourRegister(255);
  });
  watch::PhaseWatcher watcher;
  test::pressSpaceAfterIntro(watcher);
  EXPECT_EQ(pc::runProgram(pc_target::kVistador, {base}), 100);
  EXPECT_EQ(registerZero, (pc::Colour{0, 0, 0}));  // mode 13h's black, untouched
  // Register 50 holds entry 49: red 49, green 70 % 64 = 6, blue 245 % 64 = 53.
  EXPECT_EQ(registerFifty, (pc::Colour{49, (49 + 21) % 64, 49 * 5 % 64}));
  EXPECT_EQ(registerLast, (pc::Colour{254 % 64, (254 + 21) % 64, 254 * 5 % 64}));
}

TEST_F(FlowRun, PictureRemovedAfterTheExistenceTestFailsToOpen) {
  // The keyboard hook is set after the existence test and before the picture is opened, which
  // makes it the moment to delete the file. A later vector change calls this again, harmlessly,
  // since removing an absent file only returns false.
  pc::Subscription vectorSets =
      pc::onVectorSet([&](uint8_t) { std::filesystem::remove(base + ".vga"); });
  watch::PhaseWatcher watcher;
  // Must be arranged before the run, because runProgram keeps this thread until the program ends.
  test::pressSpaceAfterIntro(watcher);
  EXPECT_EQ(pc::runProgram(pc_target::kVistador, {base}), 2);
  EXPECT_EQ(output.text(),
            crlf(test::introLines(base)) + crlf({"Runtime error 002 at 0002:0020."}));
  expectMachineGivenBack();
}

TEST(Flow, FailedConsoleWritesStopWithTheirErrorNumber) {
  test::TempDir dir;
  std::string base = test::writeAssets(dir, test::patternPicture(), test::patternPalette());
  // Every write to /dev/full fails for lack of space, and a write to a read-only descriptor fails
  // as a bad handle.
  int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  int readOnly = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  int pipeEnds[2];
  ASSERT_EQ(::pipe2(pipeEnds, O_CLOEXEC), 0);
  ::close(pipeEnds[0]);
  // Writing to a pipe with no reader raises SIGPIPE, which would kill the test process; ignored,
  // the write returns an error the program can report.
  std::signal(SIGPIPE, SIG_IGN);
  struct Case {
    const char* what;
    int descriptor;
    int status;
  };
  const Case cases[] = {
      {"a full disk", full, 101},
      {"a closed handle", readOnly, 6},
      {"a pipe nobody reads", pipeEnds[1], 109},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // With no argument the usage text fails, with a base name the intro does; both stop at their
    // first line, with the same address.
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{}, {base}}) {
      record::ZoomSession session;
      session.standardOutput = c.descriptor;
      EXPECT_EQ(session.run(arguments), c.status);
      expectMachineGivenBack();
      EXPECT_FALSE(session.zoomStarted);
      // The screen shows the failed line, then the report.
      pc::TextPicture screen = pc::textPicture();
      // The number is printed with three digits: 6 becomes 006, while 101 and 109 need no zeros.
      std::string report = "Runtime error " + std::string(c.status < 10 ? "00" : "") +
                           std::to_string(c.status) + " at 0001:0010.";
      EXPECT_EQ(screen.row(1), report);
    }
  }
  ::close(full);
  ::close(readOnly);
  ::close(pipeEnds[1]);
}

}  // namespace
