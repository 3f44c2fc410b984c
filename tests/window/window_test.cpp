// The real vistador in a real window: a virtual X display, keys pressed with
// xdotool, the window captured with ImageMagick's import, stdout as bytes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <thread>

#include "close_window.h"
#include "monitor_picture.h"
#include "platform/dos.h"
#include "support.h"
#include "virtual_display.h"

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

// vistador on the sample picture, in its window.
class Demo {
 public:
  explicit Demo(const test::VirtualDisplay& display) : display_(display) {
    test::Launch launch;
    launch.command = {VISTADOR_PATH, kSample};
    launch.environment = demoEnvironment(display);
    launch.standardOutput = dir_.file("stdout");
    launch.standardError = dir_.file("stderr");
    child_.emplace(launch);
    display.run({"xdotool", "search", "--sync", "--name", "^Vistador$"}, dir_.file("window"),
                dir_.file("search-errors"), 20s);
    window_ = test::readFile(dir_.file("window"));
    window_ = window_.substr(0, window_.find('\n'));
    // With no window manager the keyboard follows the pointer.
    display.run({"xdotool", "mousemove", "--window", window_, "100", "100"});
  }

  bool hasWindow() const { return !window_.empty(); }
  const std::string& window() const { return window_; }
  pid_t pid() const { return child_->pid(); }

  // Keys are held long enough for the program to see them between its polls.
  void press(const std::string& key) {
    display_.run({"xdotool", "keydown", key, "sleep", "0.2", "keyup", key});
  }

  // The window as 640 x 480 pixels (it is twice that, each pixel doubled), and
  // the moment it was taken.
  std::vector<uint32_t> capture(Clock::time_point& when) {
    std::string path = dir_.file("shot.png");
    auto before = Clock::now();
    display_.run({"import", "-window", window_, "png:" + path});
    when = before + (Clock::now() - before) / 2;
    test::RgbImage shot = test::readPng(path);
    std::vector<uint32_t> pixels;
    if (shot.width != 2 * monitor::kWidth || shot.height != 2 * monitor::kHeight) return pixels;
    pixels.resize(monitor::kWidth * monitor::kHeight);
    for (int y = 0; y < monitor::kHeight; ++y) {
      for (int x = 0; x < monitor::kWidth; ++x) {
        const uint8_t* p = &shot.pixels[((2 * y) * shot.width + 2 * x) * 3];
        pixels[y * monitor::kWidth + x] = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
      }
    }
    return pixels;
  }

  int exitStatus() { return child_->wait(20s); }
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

// How many pixels of a row agree.
int rowMatches(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int y) {
  int same = 0;
  for (int x = 0; x < monitor::kWidth; ++x)
    same += a[y * monitor::kWidth + x] == b[y * monitor::kWidth + x];
  return same;
}

// The frame a screenshot shows: the best match among the frames the core draws,
// allowing one tear (rows above it already from the next frame).
struct FrameMatch {
  uint32_t frame = 0;
  double share = 0;  // of the pixels that match
};

std::vector<FrameMatch> findFrames(const std::vector<std::vector<uint32_t>>& shots, uint32_t last) {
  std::vector<FrameMatch> best(shots.size());
  std::vector<std::vector<int>> previousRows(shots.size());
  ZoomSession session;
  session.standardOutput = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  session.rangeFirst = 0;
  session.rangeLast = last;
  std::vector<uint32_t> picture(monitor::kWidth * monitor::kHeight);
  session.onFrame = [&](uint32_t frame) {
    monitor::composeGraphics(pc::graphicsPicture(), picture.data());
    for (size_t s = 0; s < shots.size(); ++s) {
      std::vector<int> rows(monitor::kHeight);
      for (int y = 0; y < monitor::kHeight; ++y) rows[y] = rowMatches(shots[s], picture, y);
      // Frame - 1 below the tear, this frame above it.
      if (!previousRows[s].empty()) {
        int below = 0, above = 0;
        for (int y = 0; y < monitor::kHeight; ++y) below += previousRows[s][y];
        int bestCount = below;
        for (int tear = 0; tear < monitor::kHeight; ++tear) {
          above += rows[tear];
          below -= previousRows[s][tear];
          bestCount = std::max(bestCount, above + below);
        }
        double share = double(bestCount) / (monitor::kWidth * monitor::kHeight);
        if (share > best[s].share) best[s] = FrameMatch{frame - 1, share};
      }
      previousRows[s] = std::move(rows);
    }
  };
  session.run({kSample});
  ::close(session.standardOutput);
  return best;
}

std::vector<uint32_t> introScreen(bool cursorShown) {
  pc::powerOn();
  int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  pc::setStandardOutput(nowhere);
  std::string intro = test::crlf(test::introLines(kSample));
  writeStandardOutput(intro.data(), static_cast<uint16_t>(intro.size()));
  ::close(nowhere);
  std::vector<uint32_t> pixels(monitor::kWidth * monitor::kHeight);
  monitor::composeText(pc::textPicture(), pc::colourRegister(7), pc::colourRegister(0), cursorShown,
                       pixels.data());
  return pixels;
}

TEST(Window, IntroSpaceZoomAtAPcsPaceAndEsc) {
  test::VirtualDisplay display;
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  Demo demo(display);
  ASSERT_TRUE(demo.hasWindow()) << demo.errors();

  // The intro, on the window's text screen (the cursor blinks) and on stdout.
  Clock::time_point when;
  std::vector<uint32_t> intro = demo.capture(when);
  EXPECT_TRUE(intro == introScreen(true) || intro == introScreen(false));
  EXPECT_EQ(demo.output(), test::crlf(test::introLines(kSample)));

  demo.press("space");
  std::this_thread::sleep_for(1s);
  Clock::time_point firstTime, secondTime;
  std::vector<uint32_t> first = demo.capture(firstTime);
  std::this_thread::sleep_for(3s);
  std::vector<uint32_t> second = demo.capture(secondTime);
  demo.press("Escape");
  EXPECT_EQ(demo.exitStatus(), 0);
  EXPECT_EQ(demo.output(), test::crlf(test::introLines(kSample)) + kClosingLine);
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());

  // 35 frames a second for up to 8 s.
  std::vector<FrameMatch> frames = findFrames({first, second}, 280);
  EXPECT_GT(frames[0].share, 0.98) << "frame " << frames[0].frame;
  EXPECT_GT(frames[1].share, 0.98) << "frame " << frames[1].frame;
  double seconds = std::chrono::duration<double>(secondTime - firstTime).count();
  double rate = (double(frames[1].frame) - frames[0].frame) / seconds;
  std::printf("frames %u and %u, %.2f s apart: %.1f frames a second\n", frames[0].frame,
              frames[1].frame, seconds, rate);
  EXPECT_NEAR(rate, 35, 5);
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
  {
    SCOPED_TRACE("SIGTERM during the zoom");
    Demo demo(display);
    ASSERT_TRUE(demo.hasWindow()) << demo.errors();
    demo.press("space");
    std::this_thread::sleep_for(500ms);
    ::kill(demo.pid(), SIGTERM);
    EXPECT_EQ(demo.exitStatus(), 0);
    EXPECT_EQ(demo.output(), intro + kClosingLine);
  }
}

TEST(Window, WithoutADisplayOnlyTheWindowsPathsFail) {
  test::TempDir dir;
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string output;
  };
  const Case cases[] = {
      {{}, 0, "Usage:vistador [vga filename]\r\nFor Example: vistador jupiter\r\n"},
      {{"missing"}, 0, "Error:\r\nImage file:missing.vga\r\nFile Not Found!\r\n"},
      {{kSample}, 1, ""},
  };
  for (const Case& c : cases) {
    test::Launch launch;
    launch.command = {VISTADOR_PATH};
    launch.command.insert(launch.command.end(), c.arguments.begin(), c.arguments.end());
    launch.environment = {"PATH=/usr/bin:/bin"};
    launch.standardOutput = dir.file("stdout");
    launch.standardError = dir.file("stderr");
    EXPECT_EQ(test::Child(launch).wait(), c.status);
    EXPECT_EQ(test::readFile(dir.file("stdout")), c.output);
    std::string errors = test::readFile(dir.file("stderr"));
    if (c.status == 1)
      EXPECT_EQ(errors,
                "vistador: no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY "
                "is set); run it on a desktop or under xvfb-run\n");
    else
      EXPECT_EQ(errors, "");
  }
}

}  // namespace
