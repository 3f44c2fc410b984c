// What the tests share: temporary asset files, captured standard output, and
// runs of the program on the simulated PC.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "machine/pc.h"
#include "targets/pc/vistador_program.h"
#include "tests/support/captured_output.h"
#include "tests/support/program_texts.h"
#include "tools/record/zoom_session.h"
#include "watcher/phase_watcher.h"

namespace test {

using Bytes = std::vector<uint8_t>;

// A temporary folder, removed with everything in it at the end of the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  std::string write(const std::string& name, const Bytes& bytes) const;

 private:
  std::string path_;
};

// A picture file: 4 header bytes, then `pixels` (any length).
Bytes pictureFile(const Bytes& pixels);
// A 16,388-byte picture whose pixel k is k * 7 + 3 (modulo 256).
Bytes patternPicture();
// A 768-byte palette whose entry v is (v % 64, (v + 21) % 64, (v * 5) % 64).
Bytes patternPalette();
// Writes BASE.vga and BASE.pal into the folder and returns BASE.
std::string writeAssets(const TempDir& dir, const Bytes& picture, const Bytes& palette,
                        const std::string& name = "pic");

struct RunResult {
  int status;
  std::string output;
  uint32_t framesDrawn;
};

// The program with Space after the intro and Esc after `frames` frames; standard
// output captured.
RunResult runZoom(const std::vector<std::string>& arguments, uint32_t frames = 1);

// The program with no keys at all (the paths that never reach the intro),
// standard output captured, on a freshly powered-on machine.
RunResult runPlain(const std::vector<std::string>& arguments);

// Presses Space (make code only) once the intro is written, as `watcher` sees it
// (attached afresh).
void pressSpaceAfterIntro(watch::PhaseWatcher& watcher);

// A program run as a child process of the test.
struct Launch {
  std::vector<std::string> command;           // the program (found on PATH) and its arguments
  std::vector<std::string> environment;       // NAME=value; empty: this process's own
  std::vector<std::string> addedEnvironment;  // NAME=value, added to the above
  std::string directory;                      // where it runs; empty: here
  std::string standardOutput;                 // a file; empty: /dev/null
  std::string standardError;                  // a file; empty: /dev/null
  bool closeStandardOutput = false;
};

class Child {
 public:
  explicit Child(const Launch& launch);
  ~Child();  // kills a child still running
  Child(Child&& other) noexcept;
  Child& operator=(Child&& other) noexcept;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }
  // The exit status, or -1 when it did not start, died of a signal, or had to be
  // killed after `timeout`.
  int wait(std::chrono::milliseconds timeout = std::chrono::seconds(60));

 private:
  pid_t pid_ = -1;
  int status_ = -1;
};

// A command run to its end with its standard output captured (launch's own
// standardOutput is ignored unless it closes it).
struct Outcome {
  int status;
  std::string output;
};
Outcome runToEnd(Launch launch);

std::string readFile(const std::string& path);

// A PNG file as 8-bit RGB; empty pixels when it cannot be read.
struct RgbImage {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
};
RgbImage readPng(const std::string& path);

// A machine just powered on, the pattern picture and palette at `base` in a
// temporary folder, standard output captured.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override;

  TempDir dir;
  CapturedOutput output;
  std::string base;
};

uint64_t fnv1a(const uint8_t* bytes, size_t count);

}  // namespace test
