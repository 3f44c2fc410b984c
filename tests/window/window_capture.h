// The pixels of an X window, read straight from the X server in this process, so
// that the moment of a capture is known to the millisecond.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct WindowPixels {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0xRRGGBB, row by row; empty when it could not be read
};

// The window (an X window id in decimal) on the display, as it is now.
WindowPixels captureWindow(const std::string& displayName, const std::string& window);
