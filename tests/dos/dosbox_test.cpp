// VISTADOR.COM from the outside, in DOSBox: the paths without a key byte for byte
// against the host build, and, on a virtual X display, the zoom itself against
// the host's frames, the keyboard hook's effect on DOS and the fatal I/O stop.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
#include <thread>

#include "tests/dos/dosbox_session.h"
#include "tests/support/support.h"

namespace {

using namespace dosbox;

const std::string kCom = VISTADOR_COM_PATH;
const std::string kSample = VISTADOR_SOURCE_DIR "/assets/jupiter";

using test::readFile;

bool exists(const std::string& path) { return std::filesystem::exists(path); }

test::Outcome runHost(const std::vector<std::string>& arguments, const std::string& directory) {
  test::Launch launch;
  launch.command = {VISTADOR_PATH};
  launch.command.insert(launch.command.end(), arguments.begin(), arguments.end());
  launch.directory = directory;
  return test::runToEnd(launch);
}

// The paths that need no key, in one session: their bytes and statuses are the
// host build's. One more is DOS's own: a name of more than 79 characters.
// The shipped settings are the machine that the figures of docs/performance.md
// and these tests were measured on.
TEST(DosBox, ShippedSettingsAreTheMeasuredMachine) {
  std::string settings = test::readFile(dosbox::kDosBoxSettings);
  for (const std::string& line : {std::string("machine=svga_s3"), std::string("core=normal"),
                                  "cycles=fixed " + std::to_string(dosbox::kDosBoxCycles)})
    EXPECT_NE(settings.find("\n" + line + "\n"), std::string::npos) << line;
}

// make run-dos: the sample in DOSBox from a scratch folder of its own, which is
// gone once DOSBox has closed; after the program's end DOSBox stays on its
// closing line until a key, and no sound is opened to complain about.
TEST(DosBox, RunDosStaysOnTheClosingLineUntilAKeyAndLeavesNothing) {
  ASSERT_TRUE(exists(kCom)) << kCom << ": run make dos";
  test::VirtualDisplay display;
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  test::TempDir dir;
  const std::string scratch = dir.file("tmp");
  std::filesystem::create_directory(scratch);
  test::Launch launch;
  launch.command = {"sh", VISTADOR_SOURCE_DIR "/scripts/run-dos.sh", kCom};
  // Its own HOME, so that no user's DOSBox settings come in.
  launch.addedEnvironment = {"DISPLAY=" + display.name(), "HOME=" + dir.path(),
                             "TMPDIR=" + scratch};
  launch.standardError = dir.file("errors");
  test::Child run(launch);
  Window window(display);
  ASSERT_TRUE(window.find(60s)) << "no DOSBox window";
  EXPECT_FALSE(std::filesystem::is_empty(scratch));
  auto ended = [&] {
    siginfo_t info{};
    return ::waitid(P_PID, run.pid(), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0;
  };
  // DOSBox's title names the program running: VISTADOR, then its own shell.
  auto programEnded = [&] { return window.title().find("Program:   DOSBOX") != std::string::npos; };
  // Space once the program waits for it, then Esc in the zoom; a key before the
  // program's hook is in reaches nobody.
  for (int attempt = 0; attempt < 20 && !programEnded(); ++attempt) {
    window.press("space");
    std::this_thread::sleep_for(1s);
    window.press("Escape");
    std::this_thread::sleep_for(1s);
  }
  ASSERT_TRUE(programEnded()) << window.title();
  // The closing line stays until a key.
  std::this_thread::sleep_for(2s);
  EXPECT_FALSE(ended()) << "DOSBox closed at the program's end";
  window.press("space");
  EXPECT_EQ(run.wait(30s), 0) << readFile(dir.file("errors"));
  EXPECT_EQ(readFile(dir.file("errors")).find("ALSA"), std::string::npos)
      << readFile(dir.file("errors"));
  EXPECT_TRUE(std::filesystem::is_empty(scratch)) << "the scratch folder is left";
}

TEST(DosBox, PathsWithoutAKeyMatchTheHostBuild) {
  ASSERT_TRUE(exists(kCom)) << kCom << ": run make dos";
  DosMachine dos(kCom);
  dos.put("only.pal", test::patternPalette());
  dos.put("half.vga", test::patternPicture());
  struct Case {
    const char* name;
    std::string tail;  // as typed after the command name
    std::vector<std::string> arguments;
  };
  const std::vector<Case> cases = {
      {"no argument, a tail of blanks", " \t  ", {}},
      {"image missing, palette there", " only", {"only"}},
      {"palette missing, extra argument ignored", "  half\textra", {"half", "extra"}},
      {"both missing", " none", {"none"}},
  };
  for (const Case& c : cases) dos.addRun(c.tail);

  // A base name of 77 characters: BASE.vga is cut to BASE.v, which is there,
  // and BASE.pal to BASE.p, which is not.
  std::string folders, base;
  for (int i = 1; i <= 8; ++i) {
    std::string folder = "d000000" + std::to_string(i);
    folders += "/" + folder;
    base += folder + "\\";
  }
  base += "NAMEX";
  ASSERT_EQ(base.size(), 77u);
  std::filesystem::create_directories(dos.drive() + folders);
  dos.put(folders.substr(1) + "/namex.v", test::patternPicture());
  int longName = dos.addRun(" " + base);

  ASSERT_EQ(dos.boot({"SDL_VIDEODRIVER=dummy"}).wait(120s), 0) << "dosbox did not end";

  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    test::Outcome host = runHost(cases[i].arguments, dos.drive());
    ASSERT_EQ(host.status, 0);
    ASSERT_FALSE(host.output.empty());
    EXPECT_EQ(dos.output(static_cast<int>(i)), host.output);
    EXPECT_EQ(dos.status(static_cast<int>(i)), host.status);
  }
  EXPECT_EQ(dos.output(longName), "Error:\r\nPalette file:" + base + ".pal\r\nFile Not Found!\r\n");
  EXPECT_EQ(dos.status(longName), 0);
}

class DosBoxWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(exists(kCom)) << kCom << ": run make dos";
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  }
  test::VirtualDisplay display{"1024x768x24"};
};

// A whole run on the sample: intro, Space, two captures of the zoom a while
// apart, keys typed meanwhile, Esc; then DOS reads a key of its own.
TEST_F(DosBoxWindow, ZoomShowsTheHostFramesAndKeepsKeysFromDos) {
  DosMachine dos(kCom);
  std::filesystem::copy_file(kSample + ".vga", dos.onDrive("jupiter.vga"));
  std::filesystem::copy_file(kSample + ".pal", dos.onDrive("jupiter.pal"));
  int run = dos.addRun(" jupiter");
  dos.addKeyCheck();
  test::Child dosbox = dos.boot({"DISPLAY=" + display.name()});
  Window window(display);
  ASSERT_TRUE(window.find(30s)) << "no DOSBox window";
  ASSERT_TRUE(pressSpaceUntil(window, [&] { return window.size() == kGraphicsWindow; }))
      << "the zoom did not start";

  // Keys typed during the zoom; Ctrl+F5 is DOSBox's capture (its Ctrl reaches
  // the program too).
  std::this_thread::sleep_for(1s);
  window.press("y");
  window.press("ctrl+F5");
  auto first = Clock::now();
  std::this_thread::sleep_for(2s);
  window.press("y");
  window.press("ctrl+F5");
  auto second = Clock::now();
  for (auto deadline = Clock::now() + 10s;
       capturesIn(dos.captures()).size() < 2 && Clock::now() < deadline;)
    std::this_thread::sleep_for(100ms);
  window.press("Escape");
  EXPECT_TRUE(window.waitForSize(kTextWindow, 10s)) << "not back in text mode";
  // DOS's CHOICE now waits: the Ys typed during the zoom must not be there.
  std::this_thread::sleep_for(1s);
  window.press("n");
  EXPECT_EQ(dosbox.wait(60s), 0) << "dosbox did not end";

  EXPECT_EQ(dos.output(run),
            test::crlf(test::introLines("jupiter")) + "Vistador v1.0:Program terminated\r\n");
  EXPECT_EQ(dos.status(run), 0);
  EXPECT_EQ(dos.keys(), "2\r\n") << "1: a key typed during the zoom reached DOS";

  std::vector<std::string> files = capturesIn(dos.captures());
  ASSERT_EQ(files.size(), 2u);
  // The screenshot of the README and docs/dos.md: VISTADOR_DOS_SCREENSHOT=docs/dos-zoom.png.
  if (const char* keep = std::getenv("VISTADOR_DOS_SCREENSHOT"))
    std::filesystem::copy_file(files[0], keep, std::filesystem::copy_options::overwrite_existing);
  std::vector<Picture> pictures;
  for (const std::string& file : files) {
    std::optional<Picture> picture = readCapture(file);
    ASSERT_TRUE(picture) << file << ": not a 320 x 200 capture of 100 rows";
    pictures.push_back(*picture);
  }
  auto frames = matchFrames(kSample, pictures, 3000);
  ASSERT_TRUE(frames[0].frame) << files[0] << " is no frame of the host's; " << describe(frames[0]);
  ASSERT_TRUE(frames[1].frame) << files[1] << " is no frame of the host's; " << describe(frames[1]);
  uint32_t n0 = *frames[0].frame, n1 = *frames[1].frame;
  EXPECT_GT(n1, n0);
  double seconds = std::chrono::duration<double>(second - first).count();
  std::printf("captured frames %u and %u, %.2f s apart: about %.0f frames a second\n", n0, n1,
              seconds, (n1 - n0) / seconds);
}

// A picture file of 2 bytes: the first read runs past its end. The report comes
// on the text screen with the place of the failing read, and DOS has its keyboard
// back.
TEST_F(DosBoxWindow, ShortPictureStopsWithRuntimeError100) {
  DosMachine dos(kCom);
  dos.put("short.vga", {1, 2});
  dos.put("short.pal", test::patternPalette());
  int run = dos.addRun(" short");
  dos.addKeyCheck();
  test::Child dosbox = dos.boot({"DISPLAY=" + display.name()});
  Window window(display);
  ASSERT_TRUE(window.find(30s)) << "no DOSBox window";
  ASSERT_TRUE(pressSpaceUntil(window, [&] { return exists(dos.onDrive("STAT0.TXT")); }))
      << "the program did not end";
  EXPECT_TRUE(window.waitForSize(kTextWindow, 5s)) << "not back in text mode";
  std::this_thread::sleep_for(1s);
  window.press("n");
  EXPECT_EQ(dosbox.wait(60s), 0) << "dosbox did not end";

  std::string output = dos.output(run);
  std::string intro = test::crlf(test::introLines("short"));
  ASSERT_EQ(output.substr(0, intro.size()), intro);
  std::smatch report;
  std::string rest = output.substr(intro.size());
  ASSERT_TRUE(std::regex_match(
      rest, report, std::regex("Runtime error 100 at ([0-9A-F]{4}):([0-9A-F]{4})\\.\r\n")))
      << rest;
  EXPECT_EQ(dos.status(run), 100);
  EXPECT_EQ(dos.keys(), "2\r\n") << "DOS did not get the key";

  // The place is the return address of the failing call inside loadImage, in
  // the program's own code segment.
  unsigned offset = std::stoul(report[2], nullptr, 16);
  std::string map = readFile(VISTADOR_COM_MAP);
  std::smatch load;
  ASSERT_TRUE(std::regex_search(
      map, load,
      std::regex(
          "\\s([0-9a-f]+)\\s+[0-9a-f]+\\s+([0-9a-f]+)\\s+\\d+\\s+\\S*\\(\\.text\\._Z9loadImage")))
      << "no loadImage in " << VISTADOR_COM_MAP;
  unsigned start = std::stoul(load[1], nullptr, 16), size = std::stoul(load[2], nullptr, 16);
  EXPECT_GE(offset, start);
  EXPECT_LT(offset, start + size);
  EXPECT_NE(report[1], "0000");
}

}  // namespace
