// DOSBox sessions of VISTADOR.COM for the tests and the frame-rate benchmark: a
// DOS machine with its own drive C:, the DOSBox window on a virtual display, and
// captures of the zoom matched to the host build's frames.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/support.h"
#include "tests/support/virtual_display.h"

namespace dosbox {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The machine, its core and its speed are the shipped DOSBox settings, which the
// make run-dos uses too; a session adds only what it needs on top.
inline const std::string kDosBoxSettings = VISTADOR_SOURCE_DIR "/dos/dosbox.conf";
// The emulated processor's speed as those settings give it: DOSBox runs this many
// cycles a millisecond, about one instruction each.
inline constexpr int kDosBoxCycles = 20000;

// ---- A DOS machine -----------------------------------------------------------

// One DOSBox session: drive C: is a temporary folder holding a copy of the .COM
// as VISTADOR.COM and the session's files, and RUN.BAT, which the session runs and then ends.
class DosMachine {
 public:
  explicit DosMachine(const std::string& com) {
    std::filesystem::create_directory(drive());
    std::filesystem::create_directory(captures());
    std::filesystem::copy_file(com, drive() + "/VISTADOR.COM");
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
    launch.command = {"dosbox", "-conf", kDosBoxSettings, "-conf", conf};
    launch.addedEnvironment = all;
    launch.standardOutput = dir_.file("dosbox.log");
    return test::Child(launch);
  }

  std::string output(int run) const {
    return test::readFile(onDrive("OUT" + std::to_string(run) + ".TXT"));
  }
  int status(int run) const {
    std::string text = test::readFile(onDrive("STAT" + std::to_string(run) + ".TXT"));
    return text.empty() ? -1 : std::stoi(text);
  }
  std::string keys() const { return test::readFile(onDrive("KEYS.TXT")); }

 private:
  test::TempDir dir_;
  std::string batch_;
  int runs_ = 0;
};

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
  // The window's title, which DOSBox keeps naming the program that runs.
  std::string title() const { return display_.xdotool({"getwindowname", id_}); }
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
std::optional<Picture> readCapture(const std::string& path);

struct FrameMatch {
  // n: the capture's top band shows frame n torn by n + 1, and each band below
  // it the same or one of the next few frames, torn by the one after it.
  std::optional<uint32_t> frame;
  // For the failure message: the frame with the most rows like the capture's.
  uint32_t closest = 0;
  int closestRows = -1;
  std::string rowsUnlike;
};

// Looks for each capture among frames 0..lastFrame of the host's run of this
// picture (0 = right after the zoom start).
std::vector<FrameMatch> matchFrames(const std::string& base, const std::vector<Picture>& captures,
                                    uint32_t lastFrame);

std::string describe(const FrameMatch& match);

// The PNG files in a folder, by name.
std::vector<std::string> capturesIn(const std::string& folder);

}  // namespace dosbox
