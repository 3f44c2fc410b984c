// The real vistador in a real window: a virtual X display, keys pressed with
// xdotool, the window read back from the X server, stdout as bytes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <thread>

#include "frontend/monitor_picture.h"
#include "frontend/picture_placement.h"
#include "platform/dos.h"
#include "tests/frontend/monitor_reference.h"
#include "tests/support/support.h"
#include "tests/support/virtual_display.h"
#include "tests/window/close_window.h"
#include "tests/window/torn_frames.h"
#include "tests/window/window_capture.h"
#include "tests/window/window_manager.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

const std::string kSample = VISTADOR_SOURCE_DIR "/assets/jupiter";
const std::string kClosingLine = "Vistador v1.0:Program terminated\r\n";

// How vistador runs on the display: nothing of this process's environment but
// the display. In a sanitizer build the window's graphics libraries leave memory
// behind at exit (the D-Bus and GL drivers' own); the program's code is
// leak-checked in-process by the other tests, so the window's process skips that
// check.
std::vector<std::string> demoEnvironment(const test::VirtualDisplay& display) {
  return {"DISPLAY=" + display.name(), "PATH=/usr/bin:/bin", "HOME=/tmp", "SDL_AUDIODRIVER=dummy",
          "ASAN_OPTIONS=detect_leaks=0"};
}

// Polls a condition until it holds or the time is up.
template <typename Condition>
bool waitFor(Condition condition, std::chrono::milliseconds limit) {
  for (auto deadline = Clock::now() + limit; !condition(); std::this_thread::sleep_for(20ms))
    if (Clock::now() > deadline) return false;
  return true;
}

// vistador on the sample picture, in its window; the window's options, with their
// `--`, before the base name.
class Demo {
 public:
  explicit Demo(const test::VirtualDisplay& display, const std::string& base = kSample,
                const std::vector<std::string>& environment = {},
                const std::vector<std::string>& windowOptions = {})
      : display_(display) {
    test::Launch launch;
    launch.command = {VISTADOR_PATH};
    launch.command.insert(launch.command.end(), windowOptions.begin(), windowOptions.end());
    launch.command.push_back(base);
    launch.environment = demoEnvironment(display);
    launch.environment.insert(launch.environment.end(), environment.begin(), environment.end());
    launch.standardOutput = dir_.file("stdout");
    launch.standardError = dir_.file("stderr");
    child_.emplace(launch);
    display.run({"xdotool", "search", "--sync", "--name", "^Vistador$"}, dir_.file("window"),
                dir_.file("search-errors"), 60s);
    window_ = test::readFile(dir_.file("window"));
    window_ = window_.substr(0, window_.find('\n'));
    // With no window manager the keyboard follows the pointer.
    display.run({"xdotool", "mousemove", "--window", window_, "100", "100"});
  }

  bool hasWindow() const { return !window_.empty(); }
  const std::string& window() const { return window_; }
  pid_t pid() const { return child_->pid(); }

  // A key is held until the program has taken it, whatever the machine's load: a
  // key pressed and released between two of the program's polls goes unseen.
  void keyDown(const std::string& key) { display_.run({"xdotool", "keydown", key}); }
  void keyUp(const std::string& key) { display_.run({"xdotool", "keyup", key}); }

  WindowPixels captureWhole() const { return captureWindow(display_.name(), window_); }
  void moveAndResize(int width, int height) {
    display_.run({"xdotool", "windowmove", window_, "0", "0", "windowsize", window_,
                  std::to_string(width), std::to_string(height)});
  }
  // Still running: not ended, nor killed.
  bool running() const {
    siginfo_t info{};
    return ::waitid(P_PID, child_->pid(), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
  }

  // The window as 640 x 480 pixels (it is twice that, each pixel doubled), and
  // the moment it was taken; empty when the window is not that size.
  std::vector<uint32_t> capture(Clock::time_point* when = nullptr) {
    auto before = Clock::now();
    WindowPixels shot = captureWindow(display_.name(), window_);
    if (when != nullptr) *when = before + (Clock::now() - before) / 2;
    std::vector<uint32_t> pixels;
    if (shot.width != 2 * frontend::kWidth || shot.height != 2 * frontend::kHeight) return pixels;
    pixels.resize(frontend::kWidth * frontend::kHeight);
    for (int y = 0; y < frontend::kHeight; ++y)
      for (int x = 0; x < frontend::kWidth; ++x)
        pixels[y * frontend::kWidth + x] = shot.pixels[(2 * y) * shot.width + 2 * x];
    return pixels;
  }

  int exitStatus() { return child_->wait(60s); }
  std::string output() const { return test::readFile(dir_.file("stdout")); }
  std::string errors() const {
    return test::readFile(dir_.file("stderr")) + test::readFile(dir_.file("search-errors"));
  }

 private:
  const test::VirtualDisplay& display_;
  test::TempDir dir_;
  std::optional<test::Child> child_;
  std::string window_;
};

std::vector<uint32_t> introScreen(bool cursorShown) {
  pc::powerOn();
  int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  pc::setStandardOutput(nowhere);
  std::string intro = test::crlf(test::introLines(kSample));
  writeStandardOutput(intro.data(), static_cast<uint16_t>(intro.size()));
  ::close(nowhere);
  return test::monitorPicture(pc::textPicture(), pc::colourRegister(7), pc::colourRegister(0),
                              cursorShown);
}

// Whether a capture is the intro's text screen, the cursor shown or not.
bool showsIntro(const std::vector<uint32_t>& shot) {
  static const std::vector<uint32_t> shown = introScreen(true), hidden = introScreen(false);
  return shot == shown || shot == hidden;
}

// Holds Space until the window shows something else than the intro.
bool startZoom(Demo& demo) {
  demo.keyDown("space");
  bool started = waitFor([&] { return !showsIntro(demo.capture()); }, 30s);
  demo.keyUp("space");
  return started;
}

TEST(Window, IntroSpaceZoomAtAPcsPaceAndEsc) {
  test::VirtualDisplay display;
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  Demo demo(display);
  ASSERT_TRUE(demo.hasWindow()) << demo.errors();

  // The intro, on stdout and on the window's text screen (the cursor blinks).
  const std::string intro = test::crlf(test::introLines(kSample));
  EXPECT_TRUE(waitFor([&] { return demo.output() == intro; }, 30s)) << demo.output();
  EXPECT_TRUE(waitFor([&] { return showsIntro(demo.capture()); }, 30s));

  ASSERT_TRUE(startZoom(demo)) << "no zoom";
  std::this_thread::sleep_for(1s);
  Clock::time_point firstTime, secondTime;
  std::vector<uint32_t> first = demo.capture(&firstTime);
  std::this_thread::sleep_for(3s);
  std::vector<uint32_t> second = demo.capture(&secondTime);
  demo.keyDown("Escape");
  EXPECT_EQ(demo.exitStatus(), 0);
  demo.keyUp("Escape");
  EXPECT_EQ(demo.output(), intro + kClosingLine);
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());

  // 35 frames a second for up to 12 s; every pixel one of the frames drawn.
  std::vector<ShownFrames> frames = findShownFrames(kSample, {first, second}, 420);
  // The drawing is held up in one place at a time.
  for (const ShownFrames& shown : frames) {
    EXPECT_EQ(shown.wrongPixels, 0) << "frames " << shown.top << " to " << shown.bottom;
    EXPECT_LE(shown.rowsMidDraw, 2) << "frames " << shown.top << " to " << shown.bottom;
  }
  double seconds = std::chrono::duration<double>(secondTime - firstTime).count();
  double rate = (double(frames[1].top) - frames[0].top) / seconds;
  std::printf("frames %u and %u, %.2f s apart: %.1f frames a second\n", frames[0].top,
              frames[1].top, seconds, rate);
  EXPECT_NEAR(rate, 35, 5);
}

// With a graphics card the picture goes to it as a texture; SDL's own drawing
// takes that way too when chosen, and must show the same.
TEST(Window, TheTexturesWayShowsTheSamePictures) {
  test::VirtualDisplay display;
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  Demo demo(display, kSample, {"SDL_RENDER_DRIVER=software"});
  ASSERT_TRUE(demo.hasWindow()) << demo.errors();
  EXPECT_TRUE(waitFor([&] { return showsIntro(demo.capture()); }, 30s));
  ASSERT_TRUE(startZoom(demo)) << "no zoom";
  std::this_thread::sleep_for(500ms);
  std::vector<uint32_t> shot = demo.capture();
  demo.keyDown("Escape");
  EXPECT_EQ(demo.exitStatus(), 0);
  demo.keyUp("Escape");
  ASSERT_FALSE(shot.empty());
  ShownFrames shown = findShownFrames(kSample, {shot}, 420)[0];
  EXPECT_EQ(shown.wrongPixels, 0) << "frames " << shown.top << " to " << shown.bottom;
  EXPECT_LE(shown.rowsMidDraw, 2);
}

TEST(Window, ClosingTheWindowOrASignalEndsTheRunCleanly) {
  test::VirtualDisplay display;
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  const std::string intro = test::crlf(test::introLines(kSample));
  {
    SCOPED_TRACE("window closed during the intro");
    Demo demo(display);
    ASSERT_TRUE(demo.hasWindow()) << demo.errors();
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(closeWindow(display.name(), demo.window()));
    EXPECT_EQ(demo.exitStatus(), 0);
    EXPECT_EQ(demo.output(), intro + kClosingLine);
  }
  // From the terminal: Ctrl+C, kill, the terminal closed.
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(std::string("signal during the zoom: ") + strsignal(signal));
    Demo demo(display);
    ASSERT_TRUE(demo.hasWindow()) << demo.errors();
    ASSERT_TRUE(startZoom(demo)) << "no zoom";
    ::kill(demo.pid(), signal);
    EXPECT_EQ(demo.exitStatus(), 0);
    EXPECT_EQ(demo.output(), intro + kClosingLine);
  }
}

// The text screen as the program leaves it after a run on `base` that stops with
// a run-time error after Space, and the program's output.
std::pair<std::vector<uint32_t>, std::string> errorScreen(const std::string& base,
                                                          bool cursorShown) {
  test::CapturedOutput output;
  pc::powerOn();
  pc::setStandardOutput(output.descriptor());
  watch::PhaseWatcher watcher;
  test::pressSpaceAfterIntro(watcher);
  pc::runProgram(pc_target::kVistador, {base});
  return {test::monitorPicture(pc::textPicture(), pc::colourRegister(7), pc::colourRegister(0),
                               cursorShown),
          output.text()};
}

TEST(Window, ARunTimeErrorStaysOnTheScreenUntilAKey) {
  test::VirtualDisplay display;
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  test::TempDir dir;
  // A picture of 2 bytes: the loader's read runs past its end.
  const std::string base = test::writeAssets(dir, {1, 2}, test::patternPalette(), "short");
  const auto [shown, report] = errorScreen(base, true);
  const auto hidden = errorScreen(base, false).first;
  ASSERT_NE(report.find("Runtime error 100 at "), std::string::npos) << report;

  for (bool byKey : {true, false}) {
    SCOPED_TRACE(byKey ? "ended by a key" : "ended by SIGHUP");
    Demo demo(display, base);
    ASSERT_TRUE(demo.hasWindow()) << demo.errors();
    demo.keyDown("space");
    EXPECT_TRUE(waitFor([&] { return demo.output() == report; }, 30s)) << demo.output();
    demo.keyUp("space");
    EXPECT_TRUE(waitFor(
        [&] {
          std::vector<uint32_t> shot = demo.capture();
          return shot == shown || shot == hidden;
        },
        30s))
        << "the report is not on the window's text screen";
    EXPECT_TRUE(demo.running()) << "the window did not wait for a key";
    if (byKey)
      demo.keyDown("n");
    else
      ::kill(demo.pid(), SIGHUP);
    EXPECT_EQ(demo.exitStatus(), 100) << demo.errors();
    if (byKey) demo.keyUp("n");
    EXPECT_EQ(demo.output(), report);
  }
}

// The intro's ink: the smallest rectangle around its pixels that are not black.
frontend::Placement inkBounds(const std::vector<uint32_t>& pixels, int width, int height) {
  int left = width, top = height, right = -1, bottom = -1;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (pixels[y * width + x] != 0) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  return {left, top, right - left + 1, bottom - top + 1};
}

// Waits until the window is `width` x `height` and shows the intro's ink (without
// the cursor, which blinks) scaled and placed as `picture`, within a pixel (the
// nearest pixel rounds either way); false, and where the ink is in `found`, when
// it does not come to that.
bool showsIntroAt(Demo& demo, int width, int height, const frontend::Placement& picture,
                  std::string& found) {
  static const frontend::Placement ink =
      inkBounds(introScreen(false), frontend::kWidth, frontend::kHeight);
  auto scaled = [&](int at, int size, int pictureSize, int offset) {
    return offset + at * pictureSize / size;
  };
  const int left = scaled(ink.x, frontend::kWidth, picture.width, picture.x);
  const int right = scaled(ink.x + ink.width, frontend::kWidth, picture.width, picture.x);
  const int top = scaled(ink.y, frontend::kHeight, picture.height, picture.y);
  const int bottom = scaled(ink.y + ink.height, frontend::kHeight, picture.height, picture.y);
  frontend::Placement at;
  WindowPixels shot;
  bool placed = waitFor(
      [&] {
        shot = demo.captureWhole();
        if (shot.width != width || shot.height != height) return false;
        at = inkBounds(shot.pixels, shot.width, shot.height);
        return std::abs(at.x - left) <= 1 && std::abs(at.y - top) <= 1 &&
               std::abs(at.x + at.width - right) <= 1 && std::abs(at.y + at.height - bottom) <= 1;
      },
      30s);
  found = "window " + std::to_string(shot.width) + " x " + std::to_string(shot.height) +
          ", ink at " + std::to_string(at.x) + "," + std::to_string(at.y) + " " +
          std::to_string(at.width) + " x " + std::to_string(at.height) + "; expected " +
          std::to_string(left) + "," + std::to_string(top) + " to " + std::to_string(right) + "," +
          std::to_string(bottom);
  return placed;
}

TEST(Window, ThePictureIsFourByThreeAtEveryWindowSize) {
  test::VirtualDisplay display("2100x1100x24");
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  Demo demo(display);
  ASSERT_TRUE(demo.hasWindow()) << demo.errors();
  ASSERT_TRUE(waitFor([&] { return showsIntro(demo.capture()); }, 30s));

  struct Case {
    int width, height;
    frontend::Placement picture;
  };
  const Case cases[] = {
      {700, 900, {30, 210, 640, 480}},     // a whole multiple, letterboxed
      {1000, 400, {233, 0, 533, 400}},     // below 640 x 480 high: the nearest fit
      {1280, 940, {13, 0, 1253, 940}},     // a window trimmed by a few pixels
      {2000, 1000, {360, 20, 1280, 960}},  // twice, centred
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    EXPECT_EQ(frontend::placePicture(c.width, c.height), c.picture);
    demo.moveAndResize(c.width, c.height);
    std::string found;
    EXPECT_TRUE(showsIntroAt(demo, c.width, c.height, c.picture, found)) << found;
  }
}

// The window's options set its size, full screen and the scaling, and the base
// name after `--` reaches the program as typed. Full screen needs a window
// manager; the picture then fills the screen at 4:3 unless --sharp.
TEST(Window, OptionsSetTheWindowAndNeverThePrograms) {
  struct Case {
    std::vector<std::string> options;
    bool managed;  // on a display with a window manager
    int width, height;
    frontend::Placement picture;
  };
  const Case cases[] = {
      {{"--size=1000x400", "--fill", "--"}, false, 1000, 400, {233, 0, 533, 400}},
      {{"--size", "1000x700", "--"}, false, 1000, 700, {180, 110, 640, 480}},
      {{"--scale", "1", "--"}, false, 640, 480, {0, 0, 640, 480}},
      // Larger than the screen: the largest whole multiple that fits, said.
      {{"--scale", "3", "--"}, false, 1280, 960, {0, 0, 1280, 960}},
      {{"--fullscreen", "--"}, true, 1920, 1080, {240, 0, 1440, 1080}},
      {{"--sharp", "--fullscreen", "--"}, true, 1920, 1080, {320, 60, 1280, 960}},
  };
  const std::string intro = test::crlf(test::introLines(kSample));
  for (bool managed : {false, true}) {
    test::VirtualDisplay display("1920x1080x24");
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    std::optional<WindowManager> manager;
    if (managed) {
      manager.emplace(display.name());
      ASSERT_TRUE(manager->running()) << "evilwm did not start";
    }
    for (const Case& c : cases) {
      if (c.managed != managed) continue;
      std::string line;
      for (const std::string& option : c.options) line += option + " ";
      SCOPED_TRACE(line);
      Demo demo(display, kSample, {}, c.options);
      ASSERT_TRUE(demo.hasWindow()) << demo.errors();
      std::string found;
      EXPECT_TRUE(showsIntroAt(demo, c.width, c.height, c.picture, found)) << found;
      ::kill(demo.pid(), SIGTERM);
      EXPECT_EQ(demo.exitStatus(), 0);
      EXPECT_EQ(demo.output(), intro + kClosingLine);
      if (c.options[1] == "3") {
        EXPECT_NE(demo.errors().find("vistador: --scale 3 (1920 x 1440) is larger than the "
                                     "display's usable 1920 x 1080: the window is 1280 x 960, "
                                     "--scale 2\n"),
                  std::string::npos)
            << demo.errors();
      }
    }
    if (!managed) continue;
    // Alt+Enter into full screen: fill, as full screen from the start.
    SCOPED_TRACE("Alt+Enter");
    Demo demo(display, kSample, {}, {"--scale=1", "--"});
    ASSERT_TRUE(demo.hasWindow()) << demo.errors();
    std::string found;
    EXPECT_TRUE(showsIntroAt(demo, 640, 480, {0, 0, 640, 480}, found)) << found;
    display.run({"xdotool", "key", "--window", demo.window(), "alt+Return"});
    EXPECT_TRUE(showsIntroAt(demo, 1920, 1080, {240, 0, 1440, 1080}, found)) << found;
    ::kill(demo.pid(), SIGTERM);
    EXPECT_EQ(demo.exitStatus(), 0);
    EXPECT_EQ(demo.output(), intro + kClosingLine);
  }
}

}  // namespace
