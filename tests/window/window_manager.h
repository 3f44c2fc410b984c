// A window manager on a virtual display, for what only a window manager does:
// full screen. The other window tests run without one, the keyboard following
// the pointer.
#pragma once

#include <optional>
#include <string>

#include "tests/support/support.h"

class WindowManager {
 public:
  // Starts evilwm on the display and waits until it has taken the screen;
  // running() is false when it did not.
  explicit WindowManager(const std::string& displayName);
  bool running() const { return running_; }

 private:
  std::optional<test::Child> manager_;
  bool running_ = false;
};
