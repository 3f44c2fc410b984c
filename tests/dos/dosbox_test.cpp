// VISTADOR.COM from the outside, in DOSBox: the paths without a key byte for byte
// against the host build, and, on a virtual X display, the zoom itself against
// the host's frames, the keyboard hook's effect on DOS and the fatal I/O stop.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <thread>
#include <utility>

#include "pc.h"
#include "support.h"
#include "virtual_display.h"
#include "zoom_session.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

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

// ---- A DOS machine -----------------------------------------------------------

// One DOSBox session: drive C: is a temporary folder holding VISTADOR.COM and the
// test's files, and RUN.BAT, which the session runs and then ends.
class DosMachine {
 public:
  DosMachine() {
    std::filesystem::create_directory(drive());
    std::filesystem::create_directory(captures());
    std::filesystem::copy_file(kCom, drive() + "/VISTADOR.COM");
  }

  std::string drive() const { return dir_.file("c"); }
  std::string captures() const { return dir_.file("captures"); }
  std::string onDrive(const std::string& name) const { return drive() + "/" + name; }
  void put(const std::string& name, const test::Bytes& bytes) const {
    std::ofstream(onDrive(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }

  // Runs the program with this command tail; its standard output goes to
  // OUT<n>.TXT and its exit status, written by an errorlevel ladder, to STAT<n>.TXT.
  int addRun(const std::string& tail) {
    int n = runs_++;
    std::string out = "OUT" + std::to_string(n) + ".TXT";
    std::string stat = "STAT" + std::to_string(n) + ".TXT";
    batch_ += "VISTADOR.COM" + tail + ">" + out + "\r\n";
    // A redirection applies even when the IF is false, so each value has a label.
    for (int value = 255; value >= 0; --value)
      batch_ += "if errorlevel " + std::to_string(value) + " goto r" + std::to_string(n) + "s" +
                std::to_string(value) + "\r\n";
    for (int value = 255; value >= 0; --value)
      batch_ += ":r" + std::to_string(n) + "s" + std::to_string(value) + "\r\necho " +
                std::to_string(value) + ">" + stat + "\r\ngoto r" + std::to_string(n) + "end\r\n";
    batch_ += ":r" + std::to_string(n) + "end\r\n";
    return n;
  }
  // Waits for one key through DOS and writes KEYS.TXT: 1 for Y, 2 for N.
  void addKeyCheck() {
    for (const char* line : {"choice /c:yn /n", "if errorlevel 2 goto keyn", "echo 1>KEYS.TXT",
                             "goto keyend", ":keyn", "echo 2>KEYS.TXT", ":keyend"})
      batch_ += std::string(line) + "\r\n";
  }

  test::Child boot(const std::vector<std::string>& settings) {
    std::ofstream(onDrive("RUN.BAT"), std::ios::binary) << "@echo off\r\n" << batch_;
    std::string conf = dir_.file("dosbox.conf");
    // The machine, its core and its cycles are the shipped dos/dosbox.conf's; this
    // file adds only what the test needs on top.
    std::ofstream(conf) << "[sdl]\nfullscreen=false\noutput=surface\n"
                        << "[dosbox]\ncaptures=" << captures() << "\n"
                        << "[render]\nframeskip=0\naspect=false\nscaler=none\n"
                        << "[mixer]\nnosound=true\n[sblaster]\nsbtype=none\n[gus]\ngus=false\n"
                        << "[speaker]\npcspeaker=false\ntandy=off\n[midi]\nmpu401=none\n"
                        << "[autoexec]\nmount c " << drive() << "\nc:\ncall RUN.BAT\nexit\n";
    // Its own HOME, so that no user's DOSBox settings come in.
    std::vector<std::string> all = settings;
    all.push_back("SDL_AUDIODRIVER=dummy");
    all.push_back("HOME=" + dir_.path());
    test::Launch launch;
    launch.command = {"dosbox", "-conf", VISTADOR_SOURCE_DIR "/dos/dosbox.conf", "-conf", conf};
    launch.addedEnvironment = all;
    launch.standardOutput = dir_.file("dosbox.log");
    return test::Child(launch);
  }

  std::string output(int run) const {
    return readFile(onDrive("OUT" + std::to_string(run) + ".TXT"));
  }
  int status(int run) const {
    std::string text = readFile(onDrive("STAT" + std::to_string(run) + ".TXT"));
    return text.empty() ? -1 : std::stoi(text);
  }
  std::string keys() const { return readFile(onDrive("KEYS.TXT")); }

 private:
  test::TempDir dir_;
  std::string batch_;
  int runs_ = 0;
};

// The paths that need no key, in one session: their bytes and statuses are the
// host build's. One more is DOS's own: a name of more than 79 characters.
TEST(DosBox, PathsWithoutAKeyMatchTheHostBuild) {
  ASSERT_TRUE(exists(kCom)) << kCom << ": run make dos";
  DosMachine dos;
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

// ---- The display -------------------------------------------------------------

struct WindowSize {
  int width = 0, height = 0;
  bool operator==(const WindowSize&) const = default;
};
constexpr WindowSize kTextWindow{640, 400};      // 80 x 25 characters of 8 x 16
constexpr WindowSize kGraphicsWindow{320, 200};  // mode 13h

// The DOSBox window on a display, driven as a person would.
class Window {
 public:
  explicit Window(const test::VirtualDisplay& display) : display_(display) {}

  bool find(std::chrono::seconds limit) {
    for (auto deadline = Clock::now() + limit; Clock::now() < deadline;
         std::this_thread::sleep_for(100ms)) {
      std::string found = display_.xdotool({"search", "--name", "DOSBox"});
      if (!found.empty()) {
        id_ = found.substr(0, found.find('\n'));
        display_.xdotool({"mousemove", "--window", id_, "20", "20"});
        return true;
      }
    }
    return false;
  }
  WindowSize size() const {
    std::string shell = display_.xdotool({"getwindowgeometry", "--shell", id_});
    std::smatch w, h;
    WindowSize size;
    if (std::regex_search(shell, w, std::regex("WIDTH=(\\d+)"))) size.width = std::stoi(w[1]);
    if (std::regex_search(shell, h, std::regex("HEIGHT=(\\d+)"))) size.height = std::stoi(h[1]);
    return size;
  }
  // Holds the key down long enough for the program's polling to see it.
  void press(const std::string& key) const {
    display_.xdotool({"keydown", key, "sleep", "0.2", "keyup", key});
  }
  bool waitForSize(WindowSize wanted, std::chrono::milliseconds limit) const {
    for (auto deadline = Clock::now() + limit; Clock::now() < deadline;
         std::this_thread::sleep_for(50ms))
      if (size() == wanted) return true;
    return false;
  }

 private:
  const test::VirtualDisplay& display_;
  std::string id_;
};

// Presses Space until `done` says the program took it: a press before the
// program's hook is in reaches nobody that waits for it.
template <typename Done>
bool pressSpaceUntil(const Window& window, Done done) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    window.press("space");
    for (auto deadline = Clock::now() + 1s; Clock::now() < deadline;
         std::this_thread::sleep_for(50ms))
      if (done()) return true;
  }
  return false;
}

// ---- Captures against the host's frames --------------------------------------

constexpr int kWidth = 320;
constexpr int kRows = 100;  // rows of display memory on show in the zoom

using Rgb = std::array<uint8_t, 3>;
using Picture = std::vector<Rgb>;  // kWidth x kRows

// A DOSBox capture: 320 x 200, each row of display memory two lines tall.
std::optional<Picture> readCapture(const std::string& path) {
  test::RgbImage image = test::readPng(path);
  if (image.width != kWidth || image.height != 2 * kRows) return std::nullopt;
  const std::vector<uint8_t>& rgb = image.pixels;
  Picture picture(kWidth * kRows);
  for (int row = 0; row < kRows; ++row)
    for (int x = 0; x < kWidth; ++x)
      for (int line = 0; line < 2; ++line) {
        const uint8_t* at = &rgb[((2 * row + line) * kWidth + x) * 3];
        Rgb colour{at[0], at[1], at[2]};
        if (line == 1 && colour != picture[row * kWidth + x]) return std::nullopt;
        picture[row * kWidth + x] = colour;
      }
  return picture;
}

// The host's picture on show: the 100 rows through the colour registers.
Picture hostPicture() {
  Picture picture(kWidth * kRows);
  for (int offset = 0; offset < kWidth * kRows; ++offset) {
    pc::Colour c = pc::colourRegister(pc::videoByte(static_cast<uint16_t>(offset)));
    picture[offset] = {pc::eightBitLevel(c.red), pc::eightBitLevel(c.green),
                       pc::eightBitLevel(c.blue)};
  }
  return picture;
}

bool rowEquals(const Picture& a, const Picture& b, int row) {
  return std::equal(a.begin() + row * kWidth, a.begin() + (row + 1) * kWidth,
                    b.begin() + row * kWidth);
}

// DOSBox draws a screen in four parts of 25 rows, each part at its own moment,
// while the program draws the frames straight into the memory on show.
constexpr int kRowsPerPart = 25;

// True when the capture shows frame `older` torn by frame `newer`, the one drawn
// after it: in each part, rows above one tear row from `newer`, rows below it
// from `older`, and the tear row's pixels from either.
bool showsTornFrame(const Picture& capture, const Picture& older, const Picture& newer) {
  for (int part = 0; part < kRows; part += kRowsPerPart) {
    int tear = part, end = part + kRowsPerPart;
    while (tear < end && rowEquals(capture, newer, tear)) ++tear;
    if (tear == end) continue;
    for (int x = 0; x < kWidth; ++x) {
      const Rgb& c = capture[tear * kWidth + x];
      if (c != older[tear * kWidth + x] && c != newer[tear * kWidth + x]) return false;
    }
    for (int row = tear + 1; row < end; ++row)
      if (!rowEquals(capture, older, row)) return false;
  }
  return true;
}

struct FrameMatch {
  std::optional<uint32_t> frame;  // n: the capture shows frame n, torn by n + 1
  // For the failure message: the frame with the most rows like the capture's.
  uint32_t closest = 0;
  int closestRows = -1;
  std::string rowsUnlike;
};

// Looks for each capture among frames 0..lastFrame of the host's run of this
// picture (0 = right after the zoom start).
std::vector<FrameMatch> matchFrames(const std::string& base, const std::vector<Picture>& captures,
                                    uint32_t lastFrame) {
  std::vector<FrameMatch> matches(captures.size());
  ZoomSession session;
  session.standardOutput = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  session.rangeFirst = 0;
  session.rangeLast = lastFrame;
  Picture previous;
  session.onFrame = [&](uint32_t frame) {
    Picture current = hostPicture();
    for (size_t i = 0; i < captures.size(); ++i) {
      FrameMatch& match = matches[i];
      if (match.frame) continue;
      if (!previous.empty() && showsTornFrame(captures[i], previous, current))
        match.frame = frame - 1;
      int rows = 0;
      std::string unlike;
      for (int row = 0; row < kRows; ++row) {
        if (rowEquals(captures[i], current, row))
          ++rows;
        else
          unlike += " " + std::to_string(row);
      }
      if (rows > match.closestRows) {
        match.closest = frame;
        match.closestRows = rows;
        match.rowsUnlike = unlike;
      }
    }
    previous = std::move(current);
  };
  session.run({base});
  ::close(session.standardOutput);
  return matches;
}

std::string describe(const FrameMatch& match) {
  return "closest: frame " + std::to_string(match.closest) + ", rows unlike:" + match.rowsUnlike;
}

std::vector<std::string> capturesIn(const std::string& folder) {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().extension() == ".png") files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  return files;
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
  DosMachine dos;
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
  // The README's screenshot: VISTADOR_DOS_SCREENSHOT=docs/dos-zoom.png.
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
  DosMachine dos;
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
