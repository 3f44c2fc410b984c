// A virtual X display for the tests that drive real windows: its own Xvfb, no
// window manager (so the keyboard focus follows the pointer).
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/support.h"

namespace test {

class VirtualDisplay {
 public:
  explicit VirtualDisplay(const std::string& screen = "1280x1024x24");

  // ":N"; empty when Xvfb did not start.
  const std::string& name() const { return name_; }

  // Runs a command on this display (DISPLAY added to this process's environment)
  // and returns its exit status; its standard output and error go to the files
  // given.
  int run(const std::vector<std::string>& command, const std::string& output = "",
          const std::string& errors = "",
          std::chrono::seconds limit = std::chrono::seconds(30)) const;

  // xdotool on this display: its standard output.
  std::string xdotool(const std::vector<std::string>& arguments) const;

 private:
  std::optional<Child> server_;
  std::string name_;
};

}  // namespace test
